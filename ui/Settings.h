// The settings file beside the executable: its path, the play window's and the
// dialog's readers, and the writer.
#pragma once

#include <cstdint>
#include <string>

namespace lumora {

struct Settings {
  int32_t Speed = 100;
  bool Stretch = true;
  bool Proportional = false;
  bool Sound = true;
  bool Music = true;
  bool ShowClock = false;
  int32_t ClockPos = 1;  // the play window keeps only the low byte
};

// Folder of exePath + base name (up to its last ".") + ".ini".
std::string SettingsPathFor(const std::string& exePath);

// The play window's reader: Music defaults to the package header's flag, ClockPos
// is cut to its low byte, ShowClock is forced off for an ".EXE" executable.
Settings ReadWindowSettings(const std::string& exePath, bool headerMusic);

// The dialog's reader: every key with its dialog default (Music defaults to true).
Settings ReadDialogSettings(const std::string& settingsPath);

// Writes the seven keys of section "Config", keeping everything else of the file;
// the file is replaced atomically. Throws std::runtime_error
// "Unable to write to <path>" on failure.
void WriteSettings(const std::string& settingsPath, const Settings& settings);

}  // namespace lumora
