// The settings file beside the executable: section "Config", seven keys.
#include "ui/Settings.h"

#include "platform/Files.h"
#include "platform/Ini.h"

namespace lumora {

namespace {

constexpr char kSection[] = "Config";

Settings ReadWith(const IniFile& ini, bool musicDefault) {
  Settings s;
  s.Speed = ini.ReadInteger(kSection, "Speed", 100);
  s.Stretch = ini.ReadBool(kSection, "Stretch", true);
  s.Proportional = ini.ReadBool(kSection, "Proportional", false);
  s.Sound = ini.ReadBool(kSection, "Sound", true);
  s.Music = ini.ReadBool(kSection, "Music", musicDefault);
  s.ShowClock = ini.ReadBool(kSection, "ShowClock", false);
  s.ClockPos = ini.ReadInteger(kSection, "ClockPos", 1);
  return s;
}

bool IsExeName(const std::string& exePath) { return SameNameIgnoringCase(FileExtension(exePath), ".EXE"); }

}  // namespace

std::string SettingsPathFor(const std::string& exePath) {
  const std::string name = FileNamePart(exePath);
  const size_t dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? std::string() : name.substr(0, dot);
  return FolderPart(exePath) + base + ".ini";
}

Settings ReadWindowSettings(const std::string& exePath, bool headerMusic) {
  Settings s = ReadWith(IniFile::FromFile(SettingsPathFor(exePath)), headerMusic);
  s.ClockPos = s.ClockPos & 0xFF;  // the window keeps the low byte only
  // A corner that does not exist (an edited file, or -1 from a dialog without a
  // selection) falls back to the default corner.
  if (s.ClockPos > 3) s.ClockPos = 1;
  if (IsExeName(exePath)) s.ShowClock = false;
  return s;
}

Settings ReadDialogSettings(const std::string& settingsPath) { return ReadWith(IniFile::FromFile(settingsPath), true); }

void WriteSettings(const std::string& settingsPath, const Settings& settings) {
  IniFile ini = IniFile::FromFile(settingsPath);
  ini.WriteInteger(kSection, "Speed", settings.Speed);
  ini.WriteBool(kSection, "Stretch", settings.Stretch);
  ini.WriteBool(kSection, "Proportional", settings.Proportional);
  ini.WriteBool(kSection, "Sound", settings.Sound);
  ini.WriteBool(kSection, "Music", settings.Music);
  ini.WriteInteger(kSection, "ClockPos", settings.ClockPos);
  ini.WriteBool(kSection, "ShowClock", settings.ShowClock);
  ini.Save(settingsPath);
}

}  // namespace lumora
