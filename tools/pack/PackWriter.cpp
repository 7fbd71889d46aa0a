// Writers for project files, area masks, build options and containers.
#include "tools/pack/PackWriter.h"

#include <stdexcept>

namespace lumora::pack {

namespace {

// Writes four bytes, least significant first. Negative values go out as two's complement, so -1
// gives FF FF FF FF.
void PutInt(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += char((u >> (8 * i)) & 0xFF);
}

// Writes a 4-byte length, then the bytes unchanged; the length must fit in an int32.
void PutText(std::string& out, const std::string& text) {
  if (text.size() > size_t(INT32_MAX)) throw std::runtime_error("text too long for a project file");
  PutInt(out, int32_t(text.size()));
  out += text;
}

void PutBlob(std::string& out, const std::vector<uint8_t>& blob) {
  if (blob.size() > size_t(INT32_MAX)) throw std::runtime_error("picture too large for a project file");
  PutInt(out, int32_t(blob.size()));
  out.append(reinterpret_cast<const char*>(blob.data()), blob.size());
}

template <typename Record>
void PutRecord(std::string& out, const Record& r) {
  // Copies the record's in-memory bytes, padding included, so the file follows the struct layout
  // of this build.
  out.append(reinterpret_cast<const char*>(&r), sizeof r);
}

}  // namespace

std::string ProjectFileBytes(const ProjectData& p) {
  std::string out = "QV060697";
  PutText(out, p.Title);
  PutText(out, p.Description);
  PutBlob(out, p.ExtraImage);
  PutInt(out, 0);
  // Waves 0..3 go here; waves 4..7 follow at the end, after the value 4.
  for (int i = 0; i < 4; ++i) PutRecord(out, p.Waves[size_t(i)]);
  // The number of mask values comes first, then each value.
  PutInt(out, int32_t(p.AreaMask.size()));
  for (const int32_t v : p.AreaMask) PutInt(out, v);
  PutBlob(out, p.Picture);
  PutText(out, p.LegacySound);
  PutRecord(out, p.Weather);
  // All eight sound slots are written, in order.
  for (const auto& slot : p.SoundSlots) PutRecord(out, slot);
  PutText(out, p.ObjectsText);
  PutText(out, p.ExtraInfoText);
  PutInt(out, 4);
  for (int i = 4; i < 8; ++i) PutRecord(out, p.Waves[size_t(i)]);
  return out;
}

// Runs are capped at INT32_MAX / 10 so that count * 10 + index stays in range. Indexes {3, 3, 3,
// 0, 0} give {w, h, 33, 20}, and empty input gives {w, h}.
std::vector<int32_t> EncodeAreaMask(const std::vector<uint8_t>& indexes, int32_t width, int32_t height) {
  std::vector<int32_t> mask = {width, height};
  constexpr int32_t kMaxRun = INT32_MAX / 10;
  size_t i = 0;
  while (i < indexes.size()) {
    const uint8_t colour = indexes[i];
    size_t j = i;
    while (j < indexes.size() && indexes[j] == colour && int64_t(j - i) < kMaxRun) ++j;
    mask.push_back(int32_t(j - i) * 10 + colour);
    i = j;
  }
  return mask;
}

std::string JoinCommaText(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t n = 0; n < lines.size(); ++n) {
    if (n > 0) out += ',';
    const std::string& line = lines[n];
    bool quote = line.empty();
    // A line is quoted if it is empty or holds a control byte, a space, a quote or a comma.
    for (const char c : line) quote = quote || static_cast<unsigned char>(c) <= 32 || c == '"' || c == ',';
    if (!quote) {
      out += line;
      continue;
    }
    out += '"';
    for (const char c : line) {
      // Inner quotes are doubled, so a"b is written "a""b".
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

std::string ContainerBytes(const std::vector<std::string>& entries) {
  static const char kText[] = "{QVRESROURCE}";
  std::string out;
  // Each of the 13 marker characters is stored one code higher than in kText.
  for (int i = 0; i < 13; ++i) out += char(static_cast<unsigned char>(kText[i]) + 1);
  PutInt(out, int32_t(entries.size()));
  for (const std::string& e : entries) {
    if (e.size() > size_t(INT32_MAX)) throw std::runtime_error("package entry too large");
    PutInt(out, int32_t(e.size()));
    out += e;
  }
  return out;
}

}  // namespace lumora::pack
