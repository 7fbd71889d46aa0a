// Reading project files and decoding their area masks.
#include "package/uFileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/Jpeg.h"

namespace lumora {

namespace {

[[noreturn]] void ThrowReadError() { throw std::runtime_error("Project file is cut short"); }

int32_t LoadLE32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

TMyStream::TMyStream(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (!fd_.Valid()) throw std::runtime_error("Cannot open file " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd_.Get(), &st) != 0 || !S_ISREG(st.st_mode)) throw std::runtime_error("Cannot read file " + path);
  size_ = st.st_size;
}

void TMyStream::ReadBlock(void* buffer, int64_t n) {
  if (n < 0) ThrowReadError();
  auto* p = static_cast<uint8_t*>(buffer);
  int64_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd_.Get(), p + got, size_t(n - got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += r;
  }
  pos_ += got;
  if (got < n) ThrowReadError();
}

int32_t TMyStream::ReadInt() {
  uint8_t b[4];
  ReadBlock(b, 4);
  return LoadLE32(b);
}

std::string TMyStream::ReadMagic() {
  char b[8];
  ReadBlock(b, 8);
  return std::string(b, 8);
}

void TMyStream::ReadToMemory(std::vector<uint8_t>& buffer, int32_t n) {
  // Checked before the buffer is sized, so a huge length costs nothing.
  if (n < 0 || n > Remaining()) ThrowReadError();
  buffer.resize(size_t(n));
  ReadBlock(buffer.data(), n);
}

std::string TMyStream::ReadText() {
  const int32_t n = ReadInt();
  if (n <= 0) return std::string();
  if (n > Remaining()) ThrowReadError();
  std::string text(size_t(n), '\0');
  ReadBlock(text.data(), n);
  return text;
}

void TFileLoader::Load(const std::string& path) {
  WaveRecords.fill(TWaveParam::Defaults());
  TMyStream s(path);
  if (s.ReadMagic() != kProjectMagic) throw std::runtime_error("Incorrect Project File!");
  Title = s.ReadText();
  Description = s.ReadText();
  s.ReadToMemory(ExtraImage, s.ReadInt());
  s.ReadInt();  // stored by the studio, not used
  for (int i = 0; i < 4; ++i) s.ReadBlock(&WaveRecords[size_t(i)], sizeof(TWaveParam));
  const int32_t m = s.ReadInt();
  if (m < 0 || int64_t(m) * 4 > s.Remaining()) throw std::runtime_error("Incorrect area mask in project file");
  MaskRuns.assign(size_t(m), 0);
  std::vector<uint8_t> raw(size_t(m) * 4);
  s.ReadBlock(raw.data(), int64_t(raw.size()));
  for (size_t i = 0; i < size_t(m); ++i) MaskRuns[i] = LoadLE32(&raw[i * 4]);
  raw = {};
  s.ReadToMemory(PictureImage, s.ReadInt());
  LegacySound = s.ReadText();
  s.ReadBlock(&WeatherData, sizeof(TWeatherParam));

  // The optional fields: the end of the file (or any damage) ends the reading and
  // keeps what was read. An item the end cuts off keeps its value from before, so
  // a half-read slot, text or wave record never shows partly.
  try {
    if (!s.AtEnd()) {
      for (auto& slot : SoundSlotData) {
        TSoundSlot read;
        s.ReadBlock(&read, sizeof read);
        slot = read;
      }
    }
    ObjectsText = s.ReadText();
    ExtraInfoText = s.ReadText();
    const int32_t k = s.ReadInt();
    // Only four more records exist (4..7); any further ones are ignored.
    for (int32_t i = 0; i < std::min(k, 4); ++i) {
      TWaveParam read;
      s.ReadBlock(&read, sizeof read);
      WaveRecords[size_t(4 + i)] = read;
    }
  } catch (const std::runtime_error&) {
  }
}

void TFileLoader::GetPicture(Bitmap32& bitmap) const { DecodeJpeg(PictureImage.data(), PictureImage.size(), bitmap); }

void TFileLoader::GetExtraPicture(Bitmap32& bitmap) const {
  DecodeJpeg(ExtraImage.data(), ExtraImage.size(), bitmap);
}

void TFileLoader::GetAreaBitmap(Bitmap32& bitmap) const { DecodeAreaMask(MaskRuns, bitmap); }

void DecodeAreaMask(const TDynIntArray& values, Bitmap32& bitmap) {
  bitmap = Bitmap32();
  if (values.size() < 2) return;  // no size: no areas
  const int32_t width = std::max(values[0], 0), height = std::max(values[1], 0);
  if (!BitmapSizeAllowed(width, height))
    throw std::runtime_error("Area map of " + std::to_string(values[0]) + "x" + std::to_string(values[1]) +
                             " is too large");
  bitmap.SetSize(width, height);
  // Runs fill the rows left to right, top to bottom; a run is written as spans
  // of whole rows rather than pixel by pixel.
  int32_t column = 0, row = 0;
  for (size_t i = 2; i < values.size(); ++i) {
    int32_t count = values[i] / 10;
    if (count <= 0) continue;
    const uint32_t pixel = AreaToColour(values[i] % 10);
    while (count > 0) {
      if (column >= width) {
        column = 0;
        ++row;
      }
      if (width == 0 || row >= height) {
        bitmap = Bitmap32();
        throw std::runtime_error("Area map runs go past the last row");
      }
      const int32_t n = std::min(count, width - column);
      uint32_t* p = bitmap.Row(row) + column;
      std::fill(p, p + n, pixel);
      column += n;
      count -= n;
    }
  }
}

}  // namespace lumora
