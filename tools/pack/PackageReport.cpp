// The inspector: container, header and project of a file as JSON.
#include "tools/pack/PackageReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <vector>

#include "package/PackageFolder.h"
#include "package/uProjectExtractor.h"
#include "package/uQVProject.h"
#include "platform/Files.h"
#include "platform/Ini.h"
#include "platform/Text.h"

namespace lumora::pack {

namespace {

std::string Quote(const std::string& cp1252) {
  const std::string s = Cp1252ToUtf8(cp1252);
  std::string out = "\"";
  for (const char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

const char* Bool(bool b) { return b ? "true" : "false"; }

std::string Size(const Bitmap32& b) {
  std::string s = "[";
  s += std::to_string(b.Width());
  s += ", ";
  s += std::to_string(b.Height());
  s += "]";
  return s;
}

// Holds what ReadContainer found. sizes may hold fewer than count entries when the file ends
// early.
struct ContainerInfo {
  int32_t offset = 0;
  int32_t count = 0;
  std::vector<int32_t> sizes;
  std::string header;  // entry 0's bytes
  bool hasHeader = false;
};

// Loops over partial reads and returns false on end of file or on an error before n bytes arrive.
bool ReadExact(int fd, void* buf, size_t n) {
  auto* p = static_cast<char*>(buf);
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, p + got, n - got);
    if (r <= 0) return false;
    got += size_t(r);
  }
  return true;
}

// Walks the entries as far as the file holds them, without extracting any.
bool ReadContainer(const std::string& path, ContainerInfo& info) {
  if (!FindContainer(path, info.offset, info.count)) return false;
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return false;
  // The first entry size is read 4 bytes past the offset that FindContainer reports.
  off_t pos = off_t(info.offset) + 4;
  const off_t end = ::lseek(fd.Get(), 0, SEEK_END);
  for (int32_t j = 0; j < info.count; ++j) {
    uint8_t b[4];
    // A failed seek or a short read stops the walk, keeping the sizes read so far.
    if (::lseek(fd.Get(), pos, SEEK_SET) != pos || !ReadExact(fd.Get(), b, 4)) break;
    // The four bytes form a little-endian int32, so values of 0x80000000 and up become negative.
    const auto size = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    info.sizes.push_back(size);
    pos += 4;
    // The step is clipped to the file's end and is zero for non-positive sizes. Size 500 at pos
    // 900 in a 1000-byte file takes 100, and the next read then fails.
    const off_t take = size > 0 ? std::min<off_t>(size, end - pos) : 0;
    // Entry 0 is kept only if it is at most 1 MiB; hasHeader is also set for an empty entry.
    if (j == 0 && take <= (off_t(1) << 20)) {
      info.header.resize(size_t(take));
      info.hasHeader = ReadExact(fd.Get(), info.header.data(), size_t(take)) || take == 0;
    }
    pos += take;
  }
  return true;
}

void PrintHeader(const ContainerInfo& c, std::ostream& out) {
  if (!c.hasHeader) {
    out << "  \"header\": null,\n";
    return;
  }
  // Entry 0 is read as INI text. Missing keys fall back to the defaults below, and a negative
  // ResCount lists nothing.
  const IniFile h = IniFile::FromText(c.header);
  const int32_t n = h.ReadInteger("Header", "ResCount", 0);
  out << "  \"header\": {\n    \"ResCount\": " << n << ",\n    \"Res\": [";
  // A damaged count is shown as it is, but its list is cut at kMaxListed names.
  constexpr int32_t kMaxListed = 4096;
  for (int32_t i = 0; i < n && i < kMaxListed; ++i) {
    if (i > 0) out << ", ";
    out << Quote(h.ReadString("Header", "Res" + std::to_string(i), ""));
  }
  out << "],\n";
  out << "    \"Music\": " << Bool(h.ReadBool("Header", "Music", false)) << ",\n";
  out << "    \"MusicFile\": " << Quote(h.ReadString("Header", "MusicFile", "")) << ",\n";
  out << "    \"MusicVolume\": " << h.ReadInteger("Header", "MusicVolume", 100) << ",\n";
  out << "    \"SoundVolume\": " << h.ReadInteger("Header", "SoundVolume", 100) << "\n  },\n";
}

void PrintWave(const TWaveParam& w, std::ostream& out) {
  // The flag fields print as booleans, true for any nonzero value.
  out << "{\"Amplitude\": " << w.Amplitude << ", \"Frequency\": " << w.Frequency << ", \"WaveSpeed\": " << w.WaveSpeed
      << ", \"Style\": " << w.Style << ", \"HorizontalShift\": " << Bool(w.HorizontalShift != 0)
      << ", \"Ripple\": " << Bool(w.Ripple != 0) << ", \"Perspective\": " << Bool(w.Perspective != 0)
      << ", \"Period\": " << w.Period << ", \"RandomRange\": " << w.RandomRange
      << ", \"Reflection\": " << Bool(w.Reflection != 0) << "}";
}

void PrintProject(bool ok, const TProject& p, std::ostream& out) {
  // Seven counters are indexed by ColourToArea's result. Only slots 1..6 are printed, so pixels
  // mapped to 0 are counted but not shown.
  std::array<int64_t, 7> areaPixels{};
  for (int32_t y = 0; y < p.AreaBitmap.Height(); ++y) {
    const uint32_t* row = p.AreaBitmap.Row(y);
    for (int32_t x = 0; x < p.AreaBitmap.Width(); ++x) ++areaPixels[size_t(ColourToArea(row[x]))];
  }
  out << "  \"project\": {\n";
  // The project is printed even when loading failed, with whatever it holds at that point.
  out << "    \"load_ok\": " << Bool(ok) << ",\n";
  out << "    \"Title\": " << Quote(p.Title) << ",\n";
  out << "    \"Description\": " << Quote(p.Description) << ",\n";
  out << "    \"Picture\": " << Size(p.Picture) << ",\n";
  out << "    \"ExtraPicture\": " << Size(p.ExtraPicture) << ",\n";
  out << "    \"AreaBitmap\": " << Size(p.AreaBitmap) << ",\n";
  out << "    \"AreaPixels\": [";
  for (size_t i = 1; i <= 6; ++i) out << (i > 1 ? ", " : "") << areaPixels[i];
  out << "],\n    \"Waves\": [\n";
  // All eight wave records are printed, the last without a trailing comma.
  for (size_t i = 0; i < 8; ++i) {
    out << "      ";
    PrintWave(p.Waves[i], out);
    out << (i < 7 ? ",\n" : "\n");
  }
  const TWeatherParam& w = p.Weather;
  out << "    ],\n    \"Weather\": {\"Kind\": " << w.Kind << ", \"Count\": " << w.Count << ", \"SpeedStep\": "
      << w.SpeedStep << ", \"Angle\": " << w.Angle << ", \"Length\": " << w.Length << ", \"Opacity\": " << w.Opacity
      << "},\n";
  out << "    \"SoundSlots\": [\n";
  for (size_t i = 0; i < 8; ++i) {
    const TSoundSlot& s = p.SoundSlots[i];
    // FileName() goes through Quote like every other text.
    out << "      {\"FileName\": " << Quote(s.FileName()) << ", \"Mode\": " << s.Mode << ", \"Seconds1\": " << s.Seconds1
        << ", \"Seconds2\": " << s.Seconds2 << "}" << (i < 7 ? ",\n" : "\n");
  }
  out << "    ],\n    \"SoundCount\": " << p.SoundCount() << ",\n";
  out << "    \"ObjectsText\": " << Quote(p.Objects.Text()) << ",\n";
  const TExtraInfo& e = p.ExtraInfo;
  out << "    \"ExtraInfo\": {\"ExeFilename\": " << Quote(e.ExeFilename) << ", \"ExeSound\": " << Bool(e.ExeSound)
      << ", \"ExeMusicFile\": " << Quote(e.ExeMusicFile) << ", \"ExeMusic\": " << Bool(e.ExeMusic)
      << ", \"ScrFilename\": " << Quote(e.ScrFilename) << ", \"ScrMusicFile\": " << Quote(e.ScrMusicFile)
      << ", \"ScrMusic\": " << Bool(e.ScrMusic) << ", \"ScrSound\": " << Bool(e.ScrSound) << "}\n";
  out << "  }\n";
}

}  // namespace

// The path is first checked as a regular file and then closed. The container and the project are
// read afterwards, each opening the path again.
int Inspect(const std::string& path, std::ostream& out) {
  {
    // Without blocking, so a named pipe is refused instead of waited on.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    // Directories, devices and pipes give 2 before anything is printed.
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return 2;
  }
  ContainerInfo c;
  // When no container is found, both container and header print as null.
  const bool packaged = ReadContainer(path, c);
  out << "{\n";
  if (packaged) {
    // The count is the one FindContainer reported, not the number of sizes listed.
    out << "  \"container\": {\"offset\": " << c.offset << ", \"count\": " << c.count << ", \"sizes\": [";
    for (size_t i = 0; i < c.sizes.size(); ++i) out << (i > 0 ? ", " : "") << c.sizes[i];
    out << "]},\n";
    PrintHeader(c, out);
  } else {
    out << "  \"container\": null,\n  \"header\": null,\n";
  }
  TProject project;
  // The project is loaded whether or not a container was found, and its result alone decides
  // between 0 and 1.
  const bool ok = LoadProjectFrom(path, project);
  PrintProject(ok, project, out);
  out << "}\n";
  return ok ? 0 : 1;
}

}  // namespace lumora::pack
