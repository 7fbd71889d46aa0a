// The INI store: reading rules, integers, and writing that keeps the rest.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/Ini.h"

namespace lumora {
namespace {

// Decimal takes an optional sign; $ and 0x mark hexadecimal of up to 32 bits, which wraps into the
// sign so $FFFFFFFF is -1, and leading zeros don't count toward that; leftover characters, missing
// digits or a decimal outside int32 fail.
TEST(ParseIniInteger, Cases) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},          {"42", true, 42},           {"-17", true, -17},
      {"+5", true, 5},         {"$1A", true, 26},          {"0x1a", true, 26},
      {"0X10", true, 16},      {"$FFFFFFFF", true, -1},    {"0x0", true, 0},
      {"-$10", true, -16},     {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"99999999999", false, 0}, {"$100000000", false, 0},
      {"$000000001", true, 1}, {"", false, 0},             {"-", false, 0},
      {"$", false, 0},         {"0x", false, 0},           {"abc", false, 0},
      {"12a", false, 0},       {"1 2", false, 0},          {"0x1G", false, 0},
      {"1.5", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = -999;
    EXPECT_EQ(ParseIniInteger(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(IniFile, ReadingRules) {
  // Names are trimmed and compared without case, the first key and the first section of a name
  // win, a trailing carriage return is dropped, and keys before any section, comment lines, lines
  // without = and empty names are ignored.
  const IniFile ini = IniFile::FromText(
      "Stray=before any section\n"
      "; comment=not a key\n"
      "  [ Config ]  \n"
      "  Speed =  250  \n"
      "speed=1\n"
      "Name = with ; semicolon\n"
      "NoEquals\n"
      "=empty name\n"
      "Hex=$ff\r\n"
      "Bad=abc\n"
      "[config]\n"
      "Other=second section\n"
      "[Next]\n"
      "Speed=7");
  EXPECT_EQ(ini.ReadInteger("CONFIG", "SPEED", 0), 250);  // first key of the first section
  EXPECT_EQ(ini.ReadString("Config", "Name", ""), "with ; semicolon");
  EXPECT_EQ(ini.ReadInteger("Config", "Hex", 0), 255);
  EXPECT_EQ(ini.ReadInteger("Config", "Bad", 9), 9);
  EXPECT_EQ(ini.ReadString("Config", "Other", "none"), "none");  // only the first [Config] counts
  EXPECT_EQ(ini.ReadString("", "Stray", "none"), "none");
  EXPECT_EQ(ini.ReadString("Config", "; comment", "none"), "none");
  EXPECT_EQ(ini.ReadInteger("Next", "Speed", 0), 7);
  // A key that parses as a non-zero integer reads as true; a missing key gives the default.
  EXPECT_TRUE(ini.ReadBool("Config", "Speed", false));
  EXPECT_FALSE(ini.ReadBool("Config", "Missing", false));
  // Sections keeps every header as written, duplicates included, while Keys follows the first
  // match, so Other is absent.
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Config", "config", "Next"}));
  EXPECT_EQ(ini.Keys("config"), (std::vector<std::string>{"Speed", "Name", "Hex", "Bad"}));
}

TEST(IniFile, InlineCommentsOnlyWhenAskedFor) {
  // Off by default, so the ; stays part of the value; when on, a ; counts only at the value's
  // start or after white space, which B shows.
  IniFile ini = IniFile::FromText("[S]\nA=x.jpg   ; the picture\nB=a;b\nC=; all comment\n");
  EXPECT_EQ(ini.ReadString("S", "A", ""), "x.jpg   ; the picture");
  ini.SetInlineComments(true);
  EXPECT_EQ(ini.ReadString("S", "A", ""), "x.jpg");
  EXPECT_EQ(ini.ReadString("S", "B", ""), "a;b");
  EXPECT_EQ(ini.ReadString("S", "C", "d"), "");
}

TEST(IniFile, WritingKeepsEverythingElse) {
  IniFile ini = IniFile::FromText(
      "; settings\r\n"
      "[Other]\r\n"
      "Keep=1\r\n"
      "[CONFIG]\r\n"
      "speed=10 \r\n"
      "; note\r\n"
      "\r\n"
      "[Last]\r\n"
      "X=y\r\n");
  // The key keeps its spelling speed and the section its CONFIG header; Stretch goes right after
  // the section's last key, before its comment and blank line, and the new section follows a blank
  // line, all with the file's CRLF endings.
  ini.WriteInteger("Config", "Speed", 240);
  ini.WriteBool("Config", "Stretch", false);
  ini.WriteString("New", "Key", "v");
  EXPECT_EQ(ini.ToText(),
            "; settings\r\n"
            "[Other]\r\n"
            "Keep=1\r\n"
            "[CONFIG]\r\n"
            "speed=240\r\n"
            "Stretch=0\r\n"
            "; note\r\n"
            "\r\n"
            "[Last]\r\n"
            "X=y\r\n"
            "\r\n"
            "[New]\r\n"
            "Key=v\r\n");
}

TEST(IniFile, WritingANewFile) {
  // An empty store writes plain line feeds and no blank line before the first section.
  IniFile ini;
  ini.WriteInteger("Config", "Speed", 100);
  ini.WriteBool("Config", "Stretch", true);
  EXPECT_EQ(ini.ToText(), "[Config]\nSpeed=100\nStretch=1\n");
}

TEST(IniFile, SaveReplacesTheFileAtomically) {
  // Save must keep the 0640 permission bits and leave no second file behind; the process id in the
  // folder name keeps concurrent runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("lumora-ini-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "a.ini").string();
  {
    std::ofstream f(path);
    f << "[A]\nk=1\n";
  }
  ::chmod(path.c_str(), 0640);
  IniFile ini = IniFile::FromFile(path);
  ini.WriteString("A", "k", "2");
  ini.Save(path);
  EXPECT_EQ(IniFile::FromFile(path).ReadInteger("A", "k", 0), 2);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing but the file itself is left in the folder.
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  EXPECT_EQ(n, 1u);
  // A folder that does not exist cannot be written.
  try {
    ini.Save((dir / "missing" / "b.ini").string());
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + (dir / "missing" / "b.ini").string());
  }
  std::filesystem::remove_all(dir);
}

TEST(IniFile, MissingFileReadsAsEmpty) {
  // A file that cannot be opened gives an empty store, so every read returns its default.
  const IniFile ini = IniFile::FromFile("/nonexistent/folder/x.ini");
  EXPECT_EQ(ini.ReadInteger("Config", "Speed", 100), 100);
}

}  // namespace
}  // namespace lumora
