// TProject: loading a project file into the scene model, with the load-time
// defaults, the legacy sound and the build options.
#include "package/uQVProject.h"

#include "package/uFileIO.h"
#include "platform/Ini.h"

namespace lumora {

TProject::TProject() { CreateParts(); }

void TProject::FreeParts() {
  Objects.Clear();
  Weather = TWeatherParam{};
  Picture = Bitmap32();
  ExtraPicture = Bitmap32();
  AreaBitmap = Bitmap32();
  Waves.fill(TWaveParam{});
}

void TProject::CreateParts() { FreeParts(); }

int32_t TProject::SoundCount() const {
  for (int32_t i = 0; i < 8; ++i)
    if (SoundSlots[static_cast<size_t>(i)].NameLength == 0) return i;
  return 8;
}

bool TProject::Load(const std::string& path) {
  try {
    FreeParts();
    CreateParts();
    TFileLoader loader;
    loader.Load(path);
    loader.GetAreaBitmap(AreaBitmap);
    loader.GetPicture(Picture);
    loader.GetExtraPicture(ExtraPicture);
    loader.GetWaves(Waves);
    loader.GetWeather(Weather);
    loader.GetSoundSlots(SoundSlots);
    Title = loader.Title;
    Description = loader.Description;
    LegacySound = loader.LegacySound;
    PictureWidth = Picture.Width();
    PictureHeight = Picture.Height();
    if (Weather.Opacity == 0 && Weather.Kind == kWeatherSnow) Weather.Opacity = 9;
    if (Weather.Opacity == 0 && Weather.Kind == kWeatherRain) Weather.Opacity = 6;
    // Older projects name one sound outside the slots; it takes the first free
    // slot, and is dropped when all eight are used.
    if (!LegacySound.empty() && !SameNameIgnoringCase(LegacySound, "<NO SOUND>")) {
      const int32_t k = SoundCount();
      if (k < 8) {
        SoundSlots[size_t(k)].SetFileName(LegacySound);
        SoundSlots[size_t(k)].Mode = 0;
      }
    }
    LegacySound.clear();
    Objects.LoadFromText(loader.ObjectsText);
    ParseExtraInfo(loader.ExtraInfoText);
    return true;
  } catch (...) {
    LegacySound.clear();
    return false;
  }
}

std::vector<std::string> SplitCommaText(std::string_view text) {
  // A NUL ends the text, as it ends the studio's own strings.
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::vector<std::string> items;
  size_t p = 0;
  const auto skipBlanks = [&] {
    while (p < text.size() && static_cast<unsigned char>(text[p]) <= 32) ++p;
  };
  skipBlanks();
  while (p < text.size()) {
    std::string item;
    if (text[p] == '"') {
      // Quoted: up to the next quote that is not doubled; a doubled one stands for
      // one quote. Without a closing quote the item runs to the end of the text.
      ++p;
      while (p < text.size()) {
        if (text[p] == '"') {
          if (p + 1 < text.size() && text[p + 1] == '"') {
            item += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += text[p++];
      }
    } else {
      const size_t start = p;
      while (p < text.size() && static_cast<unsigned char>(text[p]) > 32 && text[p] != ',') ++p;
      item.assign(text.substr(start, p - start));
    }
    items.push_back(std::move(item));
    skipBlanks();
    if (p < text.size() && text[p] == ',') {
      if (p + 1 == text.size()) items.emplace_back();
      ++p;
      skipBlanks();
    }
  }
  return items;
}

void TProject::ParseExtraInfo(const std::string& text) {
  const IniFile ini = IniFile::FromLines(SplitCommaText(text));
  TExtraInfo info;
  info.ScrFilename = ini.ReadString("BuildScr", "Filename", "");
  info.ScrMusicFile = ini.ReadString("BuildScr", "MusicFile", "");
  info.ScrMusic = ini.ReadBool("BuildScr", "Music", false);
  info.ScrSound = ini.ReadBool("BuildScr", "Sound", true);
  info.ExeFilename = ini.ReadString("BuildExe", "Filename", "");
  info.ExeMusicFile = ini.ReadString("BuildExe", "MusicFile", "");
  info.ExeMusic = ini.ReadBool("BuildExe", "Music", false);
  info.ExeSound = ini.ReadBool("BuildExe", "Sound", true);
  ExtraInfo = info;
}

}  // namespace lumora
