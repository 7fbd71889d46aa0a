// TProject: a loaded scene (pictures, area map, wave, weather and sound records,
// objects, titles) and TExtraInfo, the build options stored with it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "objects/uObject.h"
#include "package/uCommonConst.h"
#include "platform/Bitmap32.h"

namespace lumora {

// Splits a text into lines by the CommaText rule: items are separated by commas
// and by unquoted characters with codes 1..32; a double-quoted item keeps its
// blanks and commas, with a doubled quote standing for one; a comma at the very
// end adds one empty item.
std::vector<std::string> SplitCommaText(std::string_view text);

struct TExtraInfo {
  std::string ExeFilename;
  bool ExeSound = true;
  std::string ExeMusicFile;
  bool ExeMusic = false;
  std::string ScrFilename;
  std::string ScrMusicFile;
  bool ScrMusic = false;
  bool ScrSound = true;
};

class TProject {
 public:
  TProject();
  TProject(const TProject&) = delete;
  TProject& operator=(const TProject&) = delete;

  // Reads a project file. Never throws: any failure gives false and a project
  // filled as far as the load got.
  bool Load(const std::string& path);
  TWaveParam& GetWave(int32_t index) { return Waves[static_cast<size_t>(index)]; }
  void SetSpeed(int32_t value) { Speed = value; }
  // Index of the first slot with an empty file name, or 8.
  int32_t SoundCount() const;
  void ParseExtraInfo(const std::string& text);

  Bitmap32 Picture;
  Bitmap32 ExtraPicture;
  Bitmap32 AreaBitmap;
  std::array<TWaveParam, 8> Waves{};
  TWeatherParam Weather{};
  std::string Title;  // bytes as stored (Windows-1252)
  std::string Description;
  int32_t PictureWidth = 0;
  int32_t PictureHeight = 0;
  int32_t Speed = 100;
  std::string LegacySound;
  std::array<TSoundSlot, 8> SoundSlots{};
  TAnimObjects Objects;
  TExtraInfo ExtraInfo;

 private:
  void FreeParts();
  void CreateParts();
};

}  // namespace lumora
