// The settings file: its path, both readers and the writer.
#include <gtest/gtest.h>

#include "tests/package/TestFiles.h"
#include "ui/Settings.h"

namespace lumora {
namespace {

using test::ScratchDir;

// Only the last extension is replaced by .ini in the same folder; a name with no dot loses its
// whole base name, giving .ini alone.
TEST(SettingsPathFor, BaseNameAndFolder) {
  EXPECT_EQ(SettingsPathFor("/opt/scenes/Lake.scr"), "/opt/scenes/Lake.ini");
  EXPECT_EQ(SettingsPathFor("/opt/scenes/my.lake.exe"), "/opt/scenes/my.lake.ini");
  EXPECT_EQ(SettingsPathFor("/opt/scenes/Lake"), "/opt/scenes/.ini");
  EXPECT_EQ(SettingsPathFor("Lake.scr"), "Lake.ini");
}

TEST(Settings, DefaultsWithoutAFile) {
  ScratchDir dir;
  const Settings w = ReadWindowSettings(dir / "Lake.scr", false);
  EXPECT_EQ(w.Speed, 100);
  EXPECT_TRUE(w.Stretch);
  EXPECT_FALSE(w.Proportional);
  EXPECT_TRUE(w.Sound);
  EXPECT_FALSE(w.Music);  // the header's flag
  EXPECT_FALSE(w.ShowClock);
  EXPECT_EQ(w.ClockPos, 1);
  EXPECT_TRUE(ReadWindowSettings(dir / "Lake.scr", true).Music);
  EXPECT_TRUE(ReadDialogSettings(dir / "Lake.ini").Music);  // ticked even when the header says no
}

TEST(Settings, ValuesAsReadByTheWindow) {
  ScratchDir dir;
  // 0x0 reads as false and 2 as true; the window keeps only the low byte of ClockPos while the
  // dialog reads it whole.
  test::WriteFile(dir / "Lake.ini",
                  "[Config]\nSpeed=250\nStretch=0x0\nProportional=1\nSound=2\nShowClock=1\nClockPos=257\n");
  const Settings w = ReadWindowSettings(dir / "Lake.scr", true);
  EXPECT_EQ(w.Speed, 250);
  EXPECT_FALSE(w.Stretch);
  EXPECT_TRUE(w.Proportional);
  EXPECT_TRUE(w.Sound);
  EXPECT_TRUE(w.ShowClock);
  EXPECT_EQ(w.ClockPos, 1);  // low byte of 257
  const Settings d = ReadDialogSettings(dir / "Lake.ini");
  EXPECT_EQ(d.ClockPos, 257);
  // A Stretch that is not an integer keeps its default of true, and ClockPos -1 has the low byte
  // 255.
  test::WriteFile(dir / "Lake.ini", "[Config]\nStretch=abc\nShowClock=1\nClockPos=-1\n");
  EXPECT_TRUE(ReadWindowSettings(dir / "Lake.scr", true).Stretch);
  EXPECT_EQ(ReadWindowSettings(dir / "Lake.scr", true).ClockPos, 1);  // no such corner: the default one
  // Lake.scr and Lake.EXE both map to Lake.ini, so the only difference between these two reads is
  // the extension.
  EXPECT_EQ(ReadWindowSettings(dir / "Lake.scr", true).ShowClock, true);
  EXPECT_EQ(ReadWindowSettings(dir / "Lake.EXE", true).ShowClock, false);  // never in stand-alone mode
}

TEST(Settings, WriterKeepsTheRestAndListsKeysInOrder) {
  ScratchDir dir;
  Settings s;
  s.Speed = 45;
  s.Stretch = false;
  s.Music = false;
  s.ClockPos = 3;
  s.ShowClock = true;
  // A new file lists the seven keys in a fixed order; in an existing file, comments, other
  // sections and unknown keys stay, a present key changes in place and the missing ones follow in
  // that order.
  WriteSettings(dir / "new.ini", s);
  EXPECT_EQ(test::ReadFile(dir / "new.ini"),
            "[Config]\nSpeed=45\nStretch=0\nProportional=0\nSound=1\nMusic=0\nClockPos=3\nShowClock=1\n");
  test::WriteFile(dir / "old.ini", "; mine\n[Extra]\nA=1\n[Config]\nSound=0\nCustom=x\n");
  WriteSettings(dir / "old.ini", s);
  EXPECT_EQ(test::ReadFile(dir / "old.ini"),
            "; mine\n[Extra]\nA=1\n[Config]\nSound=1\nCustom=x\nSpeed=45\nStretch=0\nProportional=0\nMusic=0\n"
            "ClockPos=3\nShowClock=1\n");
  const Settings back = ReadDialogSettings(dir / "old.ini");
  EXPECT_EQ(back.Speed, 45);
  EXPECT_FALSE(back.Stretch);
  EXPECT_TRUE(back.ShowClock);
}

// The folder does not exist, so writing must throw std::runtime_error naming the full path.
TEST(Settings, FailedWriteNamesTheFile) {
  ScratchDir dir;
  const std::string path = dir / "no-folder/Lake.ini";
  try {
    WriteSettings(path, Settings{});
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
}

}  // namespace
}  // namespace lumora
