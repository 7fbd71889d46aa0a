// The one INI store: the package header, the settings file, the build options and
// the objects text are all read through it, and the settings file is written
// through it.
//
// Reading rules: "[name]" opens a section; key=value lines belong to the last
// section opened; blanks (codes 0..32) around names and values are removed; empty
// lines, lines beginning with ";" and lines before the first section are ignored;
// section and key names compare ignoring the case of a..z; the first matching
// section and the first matching key win; a missing key gives the caller's default.
// Integers are decimal, or hexadecimal after "$" or "0x"; booleans are integers.
//
// Writing keeps every other line of the text as it was (comments, other sections,
// other keys, their order); Save replaces the file atomically.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Parses an integer by the rules above: optional sign, then decimal digits, or
// "$" / "0x" followed by hexadecimal digits (up to 8; the 32 bits are taken as a
// signed value). Blanks around the text are not allowed here; callers trim.
// Returns false for anything else, including decimal values outside int32.
bool ParseIniInteger(std::string_view text, int32_t& value);

// True when the two names are equal ignoring the case of a..z only.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

class IniFile {
 public:
  IniFile() = default;
  static IniFile FromText(std::string_view text);
  // Reads the file at path; a file that is missing or cannot be read gives an
  // empty store (reading never fails).
  static IniFile FromFile(const std::string& path);
  // Lines already split (used by the build options, whose lines come from a list).
  static IniFile FromLines(std::vector<std::string> lines);

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // Names of the sections in file order (every occurrence, as spelled).
  std::vector<std::string> Sections() const;
  // Key names of the first matching section, in file order (as spelled; a key
  // that occurs twice is listed once, by its first occurrence).
  std::vector<std::string> Keys(std::string_view section) const;

  // Sets key in the first matching section: the first matching key line gets the
  // new value; a missing key is added after the section's last key line; a
  // missing section is added at the end.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  std::string ToText() const;
  // Writes ToText() into a temporary file beside path and renames it over path,
  // so the file is either the old one or the new one, never a half-written one.
  // Throws std::runtime_error("Unable to write to <path>") on failure.
  void Save(const std::string& path) const;

  // When set, a value's trailing comment (a ";" after a blank) is dropped. Used
  // for the hand-written scene descriptions only; the settings file, the header
  // and the build options keep ";" inside values.
  void SetInlineComments(bool on) { inlineComments_ = on; }

 private:
  struct Line {
    std::string text;  // as in the file, without its line break
  };
  // Index of the first line of the first matching section header, or -1.
  int FindSection(std::string_view section) const;
  // Index of the first key line of that name inside the section starting at
  // sectionLine, or -1.
  int FindKey(int sectionLine, std::string_view key) const;
  bool FindValue(std::string_view section, std::string_view key, std::string& value) const;

  std::vector<Line> lines_;
  std::string eol_ = "\n";
  bool endsWithBreak_ = true;
  bool inlineComments_ = false;
};

// Removes characters with codes 0..32 from both ends.
std::string_view TrimBlanks(std::string_view s);

}  // namespace lumora
