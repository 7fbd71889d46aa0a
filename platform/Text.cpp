// Windows-1252 <-> UTF-8.
#include "platform/Text.h"

#include <array>
#include <cstdint>

namespace lumora {

namespace {

// Code points of the bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<uint16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only one to three bytes are produced, because every code point passed in comes from kHigh or a
// single byte, all below 0x10000. For example, 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  // Each input byte yields at least one output byte.
  out.reserve(text.size());
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    // For example, 0x80 maps through kHigh[0] to U+20AC, and 0xE9 stays U+00E9, which is written
    // as C3 A9.
    AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text, bool* lossless) {
  if (lossless != nullptr) *lossless = true;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    uint32_t cp = 0;
    size_t len = 0;
    // The lead byte fixes the length. A stray continuation byte or 0xF8..0xFF leaves len at 0,
    // which counts as malformed below.
    if (b < 0x80) {
      cp = b, len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F, len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07, len = 4;
    }
    // A sequence cut off by the end of the text also fails.
    bool ok = len > 0 && i + len <= text.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      if (lossless != nullptr) *lossless = false;
      out += '?';
      // Only the bad lead byte is skipped, so the bytes after it are examined again as new leads.
      ++i;
      continue;
    }
    i += len;
    char mapped = '?';
    // The five undefined bytes are in kHigh as their own C1 code points, so they round-trip; other
    // C1 code points become "?".
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      mapped = char(cp);
    } else {
      // The table is searched linearly. For example, U+2122 is found at index 25 and gives byte
      // 0x99.
      for (size_t k = 0; k < kHigh.size(); ++k)
        if (kHigh[k] == cp) mapped = char(0x80 + k);
    }
    // A "?" that was already in the input is not counted as a loss.
    if (mapped == '?' && cp != '?' && lossless != nullptr) *lossless = false;
    out += mapped;
  }
  return out;
}

}  // namespace lumora
