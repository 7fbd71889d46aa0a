// The project file: the sequential reader TMyStream, the loader TFileLoader that
// reads a whole project file, and DecodeAreaMask, which turns the run-length
// coded area mask into the area bitmap.
//
// Layout (signed 32-bit little-endian integers; a text or blob is a length, then
// that many bytes): magic "QV060697", Title, Description, extra picture (JPEG),
// an ignored integer, wave records 0..3, the area mask (count, then values),
// picture (JPEG), legacy sound name, weather record; then, optionally and in this
// order: eight sound slots, the objects text, the build options text, and the
// count and records of the extra waves 4.. .
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "package/uCommonConst.h"
#include "platform/Bitmap32.h"
#include "platform/Files.h"

namespace lumora {

using TDynIntArray = std::vector<int32_t>;

inline constexpr char kProjectMagic[] = "QV060697";

// Sequential reader of one file. Every read is exact: fewer bytes than asked for
// is an error (the bytes that were there are already in the buffer). Sizes are
// checked against what the file still holds before anything is allocated.
class TMyStream {
 public:
  // Throws std::runtime_error when the file cannot be opened.
  explicit TMyStream(const std::string& path);

  void ReadBlock(void* buffer, int64_t n);
  int32_t ReadInt();
  std::string ReadMagic();
  // Sizes buffer to n bytes and fills it. A negative n is an error.
  void ReadToMemory(std::vector<uint8_t>& buffer, int32_t n);
  // A text: a length, then that many bytes. A negative length is an empty text
  // and consumes nothing.
  std::string ReadText();
  bool AtEnd() const { return pos_ >= size_; }
  int64_t Remaining() const { return size_ - pos_; }

 private:
  UniqueFd fd_;
  int64_t size_ = 0;
  int64_t pos_ = 0;
};

class TFileLoader {
 public:
  // Reads the whole file. Throws std::runtime_error ("Incorrect Project File!"
  // for a wrong magic) when fields 1..10 are missing or malformed; the end of
  // the file inside the optional fields is not an error.
  void Load(const std::string& path);

  void GetPicture(Bitmap32& bitmap) const;
  void GetExtraPicture(Bitmap32& bitmap) const;
  void GetAreaBitmap(Bitmap32& bitmap) const;
  void GetWaves(std::array<TWaveParam, 8>& waves) const { waves = WaveRecords; }
  void GetWeather(TWeatherParam& weather) const { weather = WeatherData; }
  void GetSoundSlots(std::array<TSoundSlot, 8>& slots) const { slots = SoundSlotData; }

  TDynIntArray MaskRuns;
  std::vector<uint8_t> PictureImage;
  std::vector<uint8_t> ExtraImage;
  TWeatherParam WeatherData{};
  std::array<TWaveParam, 8> WaveRecords{};
  std::array<TSoundSlot, 8> SoundSlotData{};
  std::string ObjectsText;
  std::string Title;
  std::string Description;
  std::string LegacySound;
  std::string ExtraInfoText;
};

// Decodes the mask values (width, height, runs) into bitmap. Throws
// std::runtime_error when the runs go past the bitmap's last row or the size is
// above the limits. Fewer than two values give an empty bitmap.
void DecodeAreaMask(const TDynIntArray& values, Bitmap32& bitmap);

}  // namespace lumora
