// The INI store: parsing by the program's rules, reading, writing that keeps the
// rest of the text, and the atomic save.
#include "platform/Ini.h"

#include <cstdio>
#include <stdexcept>

#include "platform/Files.h"

namespace lumora {

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Other covers blank lines, ";" comment lines and any line that is neither a section header nor a
// key.
enum class LineKind { Other, Section, Key };

struct Parsed {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed
};

// A header starts with "[" after trimming and has a "]": the name is what lies between, trimmed,
// and text after "]" is ignored, so "[ Main ] x" names "Main". A "[" line without "]" is Other
// even when it has "=". A key has its name before the first "=" and its value after, both trimmed;
// "=5" has an empty name and is Other.
Parsed ParseLine(std::string_view text) {
  Parsed p;
  const std::string_view t = TrimBlanks(text);
  if (t.empty() || t.front() == ';') return p;
  if (t.front() == '[') {
    const size_t close = t.find(']');
    if (close == std::string_view::npos) return p;
    p.kind = LineKind::Section;
    p.name = TrimBlanks(t.substr(1, close - 1));
    return p;
  }
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  p.name = TrimBlanks(t.substr(0, eq));
  if (p.name.empty()) return p;
  p.kind = LineKind::Key;
  p.value = TrimBlanks(t.substr(eq + 1));
  return p;
}

// A ";" starts a comment only after a space or tab, so "a;b" stays whole and "12 ; note" gives
// "12"; a value that begins with ";" is all comment and gives empty.
std::string_view DropInlineComment(std::string_view value) {
  for (size_t i = 1; i < value.size(); ++i)
    if (value[i] == ';' && (value[i - 1] == ' ' || value[i - 1] == '\t')) return TrimBlanks(value.substr(0, i));
  if (!value.empty() && value.front() == ';') return {};
  return value;
}

}  // namespace

// Every byte up to 32, control characters included, counts as blank.
std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// Only ASCII letters are folded; all other bytes must match exactly.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// An optional sign, then decimal digits, or hexadecimal digits after "$" or "0x"; no blanks and
// nothing after the digits. Empty text, or a sign or prefix with no digits, fails, and value is
// written only on success.
bool ParseIniInteger(std::string_view text, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= text.size()) return false;
  uint64_t v = 0;
  if (hex) {
    // More than eight hexadecimal digits pass only when the extra ones are leading zeros:
    // "$000000001" gives 1.
    if (text.size() - i > 8) {
      // Leading zeros are harmless; anything wider than 32 bits is not a value.
      while (i < text.size() && text.size() - i > 8 && text[i] == '0') ++i;
      if (text.size() - i > 8) return false;
    }
    for (; i < text.size(); ++i) {
      const int d = HexDigit(text[i]);
      if (d < 0) return false;
      v = v * 16 + uint64_t(d);
    }
    // Hexadecimal gives the 32 bits as they are: $FFFFFFFF is -1.
    uint32_t bits = static_cast<uint32_t>(v);
    // A negative hexadecimal value negates the 32 bits: "-$1" gives 0xFFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
  }
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + uint64_t(text[i] - '0');
    // Checking after each digit keeps v from overflowing; 2147483648 gets through for
    // "-2147483648" and is refused below when there is no "-".
    if (v > uint64_t(INT32_MAX) + 1) return false;
  }
  if (!negative && v > uint64_t(INT32_MAX)) return false;
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
  return true;
}

IniFile IniFile::FromText(std::string_view text) {
  IniFile ini;
  // Empty text counts as ending with a break.
  ini.endsWithBreak_ = text.empty() || text.back() == '\n';
  size_t start = 0;
  bool eolSeen = false;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    const bool last = nl == std::string_view::npos;
    if (last) nl = text.size();
    std::string_view line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      // Only the first line's ending decides eol_: once a line has ended in "\n", later lines with
      // "\r" change nothing. Each line loses its "\n" and one "\r".
      if (!eolSeen) ini.eol_ = "\r\n";
    }
    if (!last) eolSeen = true;
    // "a\nb\n" gives two lines; the final break is kept in endsWithBreak_, not as an empty third
    // line.
    ini.lines_.push_back(Line{std::string(line)});
    start = nl + 1;
  }
  return ini;
}

IniFile IniFile::FromFile(const std::string& path) {
  std::string text;
  // A missing or unreadable file, or one over 64 MiB, gives an empty IniFile without any error.
  if (!ReadFileBytes(path, text, size_t(64) << 20)) return IniFile{};
  return FromText(text);
}

// The line-ending settings stay as a default-made IniFile has them.
IniFile IniFile::FromLines(std::vector<std::string> lines) {
  IniFile ini;
  for (auto& l : lines) ini.lines_.push_back(Line{std::move(l)});
  return ini;
}

// Names are matched ignoring case, and the first matching header wins, so keys in a later section
// of the same name are never found.
int IniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Parsed p = ParseLine(lines_[i].text);
    if (p.kind == LineKind::Section && SameNameIgnoringCase(p.name, section)) return int(i);
  }
  return -1;
}

// Searches from the line after the header up to the next header; the first matching key wins.
int IniFile::FindKey(int sectionLine, std::string_view key) const {
  for (size_t i = size_t(sectionLine) + 1; i < lines_.size(); ++i) {
    const Parsed p = ParseLine(lines_[i].text);
    if (p.kind == LineKind::Section) break;
    if (p.kind == LineKind::Key && SameNameIgnoringCase(p.name, key)) return int(i);
  }
  return -1;
}

bool IniFile::FindValue(std::string_view section, std::string_view key, std::string& value) const {
  const int s = FindSection(section);
  if (s < 0) return false;
  const int k = FindKey(s, key);
  if (k < 0) return false;
  std::string_view v = ParseLine(lines_[size_t(k)].text).value;
  // When inlineComments_ is set, a trailing comment is cut from the value.
  if (inlineComments_) v = DropInlineComment(v);
  value.assign(v);
  return true;
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) >= 0; }

// True also for a key whose value is empty.
bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  std::string v;
  return FindValue(section, key, v);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const {
  std::string v;
  return FindValue(section, key, v) ? v : def;
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  std::string v;
  int32_t result = def;
  // A missing key, or text that does not parse as an integer, gives def.
  if (FindValue(section, key, v) && ParseIniInteger(v, result)) return result;
  return def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  // Any non-zero integer is true; words such as "true" are not integers and give def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> out;
  for (const Line& l : lines_) {
    const Parsed p = ParseLine(l.text);
    // Headers in file order, as spelled, repeats included.
    if (p.kind == LineKind::Section) out.emplace_back(p.name);
  }
  return out;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> out;
  const int s = FindSection(section);
  if (s < 0) return out;
  for (size_t i = size_t(s) + 1; i < lines_.size(); ++i) {
    const Parsed p = ParseLine(lines_[i].text);
    if (p.kind == LineKind::Section) break;
    if (p.kind != LineKind::Key) continue;
    bool seen = false;
    // Keys are deduplicated ignoring case; the first spelling is kept.
    for (const auto& k : out) seen = seen || SameNameIgnoringCase(k, p.name);
    if (!seen) out.emplace_back(p.name);
  }
  return out;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const int s = FindSection(section);
  if (s < 0) {
    // A new section goes at the end, apart from what precedes it by an empty line.
    if (!lines_.empty() && !TrimBlanks(lines_.back().text).empty()) lines_.push_back(Line{});
    std::string header = "[";
    header.append(section).append("]");
    lines_.push_back(Line{std::move(header)});
    lines_.push_back(Line{std::string(key) + "=" + std::string(value)});
    return;
  }
  const int k = FindKey(s, key);
  if (k >= 0) {
    // Keep the key as it is spelled in the file; only the value changes.
    std::string& text = lines_[size_t(k)].text;
    const size_t eq = text.find('=');
    // The line is rebuilt as name, "=", value, so spacing around "=" and any inline comment on it
    // are lost; the line parsed as a key, so eq is always found.
    text = std::string(TrimBlanks(std::string_view(text).substr(0, eq))) + "=" + std::string(value);
    return;
  }
  // After the last key line of the section, so trailing comments and empty lines
  // before the next section stay where they are.
  size_t insertAt = size_t(s) + 1;
  // With no key lines in the section, the new key goes right after the header.
  for (size_t i = size_t(s) + 1; i < lines_.size(); ++i) {
    const Parsed p = ParseLine(lines_[i].text);
    if (p.kind == LineKind::Section) break;
    if (p.kind == LineKind::Key) insertAt = i + 1;
  }
  lines_.insert(lines_.begin() + std::ptrdiff_t(insertAt), Line{std::string(key) + "=" + std::string(value)});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  // Written in decimal, which ParseIniInteger reads back.
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  // "1" and "0", which ReadBool reads back as true and false.
  WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::ToText() const {
  std::string out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    out += lines_[i].text;
    // eol_ goes between lines and after the last one only when the text read ended with a break,
    // so a file that ended without one keeps ending without one.
    if (i + 1 < lines_.size() || endsWithBreak_) out += eol_;
  }
  return out;
}

// Any failure throws std::runtime_error from WriteFileAtomic; the old file is then left in place.
void IniFile::Save(const std::string& path) const { WriteFileAtomic(path, ToText()); }

}  // namespace lumora
