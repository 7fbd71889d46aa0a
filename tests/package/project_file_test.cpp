// The project file reader, the area mask decoder and the project model.
#include <gtest/gtest.h>

#include <cstring>

#include "package/uFileIO.h"
#include "package/uQVProject.h"
#include "platform/Jpeg.h"
#include "tests/package/TestFiles.h"

namespace lumora {
namespace {

using test::Bytes;
using test::ScratchDir;

// A small JPEG of one colour, 0xC08040, made by the encoder.
std::string SmallJpeg(int32_t w = 2, int32_t h = 1) {
  // Every pixel gets a top byte of 0xFF; PicturePixelsHaveAZeroFourthByte expects it back as 0,
  // with the colour bytes within 6 of C0, 80 and 40 after lossy encoding.
  Bitmap32 b(w, h);
  b.Clear(0xFFC08040u);
  const auto bytes = EncodeJpeg(b, 95);
  return std::string(bytes.begin(), bytes.end());
}

// Only Amplitude differs from TWaveParam::Defaults, so the tests can identify each loaded wave
// record by its amplitude.
TWaveParam Wave(int32_t amplitude) {
  TWaveParam w = TWaveParam::Defaults();
  w.Amplitude = amplitude;
  return w;
}

// Fields 1..10 of a project file.
Bytes Mandatory(const std::string& legacySound = "", TWeatherParam weather = {}) {
  // Any of these items cut short makes Load fail. In field 7 the leading 5 counts the integers
  // that follow: width 3, height 2 and the three runs.
  Bytes b;
  b.Raw("QV060697")                      // 1 magic
      .Text("Lake")                      // 2 Title
      .Text("Calm water")                // 3 Description
      .Text(SmallJpeg(4, 2))             // 4 extra image, 4 x 2
      .Int(12345)                        // 5 ignored
      .Record_(Wave(1)).Record_(Wave(2)).Record_(Wave(3)).Record_(Wave(4))  // 6 waves 0..3
      .Int(5).Int(3).Int(2).Int(21).Int(30).Int(12)  // 7 mask: 3 x 2, runs 21 30 12
      .Text(SmallJpeg())                 // 8 picture, 2 x 1
      .Text(legacySound)                 // 9 legacy sound
      .Record_(weather);                 // 10 weather
  return b;
}

TSoundSlot Slot(const std::string& name, int32_t mode, int32_t s1, int32_t s2) {
  TSoundSlot s;
  s.SetFileName(name);
  s.Mode = mode;
  s.Seconds1 = s1;
  s.Seconds2 = s2;
  return s;
}

// used is a copy, so resizing it to 8 leaves the caller's list alone; the file always gets eight
// records, padded with default slots that SoundCount does not count.
Bytes& Slots(Bytes& b, std::vector<TSoundSlot> used) {
  used.resize(8);
  for (const auto& s : used) b.Record_(s);
  return b;
}

// Compares raw bytes, so a change in any field shows, whether or not the tests name it.
bool SameWave(const TWaveParam& a, const TWaveParam& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A file may end right after field 10: no sounds, no objects text, and waves 4 to 7 keep
// TWaveParam::Defaults.
TEST(ProjectFile, EndsAfterTheWeatherRecord) {
  ScratchDir dir;
  test::WriteFile(dir / "p.qvp", Mandatory().Str());
  TProject p;
  ASSERT_TRUE(p.Load(dir / "p.qvp"));
  EXPECT_EQ(p.Title, "Lake");
  EXPECT_EQ(p.Description, "Calm water");
  EXPECT_EQ(p.PictureWidth, 2);
  EXPECT_EQ(p.PictureHeight, 1);
  EXPECT_EQ(p.ExtraPicture.Width(), 4);
  EXPECT_EQ(p.ExtraPicture.Height(), 2);
  EXPECT_EQ(p.SoundCount(), 0);
  EXPECT_EQ(p.Objects.Text(), "");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.Waves[size_t(i)].Amplitude, i + 1);
  for (int i = 4; i < 8; ++i) EXPECT_TRUE(SameWave(p.Waves[size_t(i)], TWaveParam::Defaults()));
  EXPECT_EQ(p.ExtraInfo.ScrSound, true);
  EXPECT_EQ(p.ExtraInfo.ExeFilename, "");
}

TEST(ProjectFile, PicturePixelsHaveAZeroFourthByte) {
  ScratchDir dir;
  test::WriteFile(dir / "p.qvp", Mandatory().Str());
  TProject p;
  ASSERT_TRUE(p.Load(dir / "p.qvp"));
  for (int32_t x = 0; x < 2; ++x) {
    const uint32_t pixel = p.Picture.At(x, 0);
    EXPECT_EQ(pixel >> 24, 0u);  // the encoder was given 0xFF there
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 0xC0, 6);
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), 0x80, 6);
    EXPECT_NEAR(int(pixel & 0xFF), 0x40, 6);
  }
}

TEST(ProjectFile, AreaMaskExampleDecodes) {
  ScratchDir dir;
  test::WriteFile(dir / "p.qvp", Mandatory().Str());
  TProject p;
  ASSERT_TRUE(p.Load(dir / "p.qvp"));
  ASSERT_EQ(p.AreaBitmap.Width(), 3);
  ASSERT_EQ(p.AreaBitmap.Height(), 2);
  // Each run is a pixel count in its tens and a colour index in its units: 21 paints two pixels of
  // 0xFF, 30 three black ones, 12 one of 0xFF00FF, row by row.
  const uint32_t expected[6] = {0xFF, 0xFF, 0, 0, 0, 0xFF00FF};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.AreaBitmap.At(i % 3, i / 3), expected[i]) << i;
}

TEST(ProjectFile, SlotsWithoutAnythingAfterThem) {
  ScratchDir dir;
  Bytes b = Mandatory();
  Slots(b, {Slot("a.wav", 1, 5, 9), Slot("b.wav", 2, 3, 4)});
  test::WriteFile(dir / "p.qvp", b.Str());
  TProject p;
  ASSERT_TRUE(p.Load(dir / "p.qvp"));
  EXPECT_EQ(p.SoundCount(), 2);
  EXPECT_EQ(p.SoundSlots[1].FileName(), "b.wav");
  EXPECT_EQ(p.SoundSlots[1].Mode, 2);
  EXPECT_EQ(p.SoundSlots[0].Seconds2, 9);
  EXPECT_EQ(p.Objects.Text(), "");
}

TEST(ProjectFile, AllOptionalFieldsAndTwoExtraWaves) {
  ScratchDir dir;
  Bytes b = Mandatory();
  // After the eight slots come the objects text, the extra info text, a count of extra waves and
  // those wave records, which fill Waves[4] onward.
  Slots(b, {Slot("a.wav", 0, 0, 0)})
      .Text("[Obj0]\nObjType=IMG\n")
      .Text("[BuildScr],Filename=a.scr,Music=1")
      .Int(2).Record_(Wave(50)).Record_(Wave(60));
  test::WriteFile(dir / "p.qvp", b.Str());
  TProject p;
  ASSERT_TRUE(p.Load(dir / "p.qvp"));
  EXPECT_EQ(p.Objects.Text(), "[Obj0]\nObjType=IMG\n");
  EXPECT_EQ(p.ExtraInfo.ScrFilename, "a.scr");
  EXPECT_TRUE(p.ExtraInfo.ScrMusic);
  EXPECT_EQ(p.Waves[4].Amplitude, 50);
  EXPECT_EQ(p.Waves[5].Amplitude, 60);
  // Records 6 and 7 keep the defaults 6, 17, 15, 1, 0, 1, 1, 360, 0.
  const TWaveParam& w = p.Waves[6];
  EXPECT_EQ(w.Amplitude, 6);
  EXPECT_EQ(w.Frequency, 17);
  EXPECT_EQ(w.WaveSpeed, 15);
  EXPECT_EQ(w.Style, 1);
  EXPECT_EQ(w.HorizontalShift, 0);
  EXPECT_EQ(w.Ripple, 1);
  EXPECT_EQ(w.Perspective, 1);
  EXPECT_EQ(w.Period, 360);
  EXPECT_EQ(w.RandomRange, 0);
  EXPECT_TRUE(SameWave(p.Waves[7], TWaveParam::Defaults()));
}

TEST(ProjectFile, ExtraWaveCountAboveFourReadsFourRecords) {
  ScratchDir dir;
  Bytes b = Mandatory();
  // Of the six wave records announced, only the first four are expected in Waves[4] to Waves[7].
  Slots(b, {}).Text("").Text("").Int(6);
  for (int i = 0; i < 6; ++i) b.Record_(Wave(70 + i));
  test::WriteFile(dir / "p.qvp", b.Str());
  TProject p;
  ASSERT_TRUE(p.Load(dir / "p.qvp"));
  for (int i = 4; i < 8; ++i) EXPECT_EQ(p.Waves[size_t(i)].Amplitude, 70 + i - 4);
}

TEST(ProjectFile, ItemsCutOffByTheEndKeepTheirCreationValues) {
  ScratchDir dir;
  Bytes full = Mandatory();
  // The optional part ends with one used slot, a 7-character objects text, an extra info text and
  // one wave of amplitude 99.
  Slots(full, {Slot("a.wav", 1, 2, 3)}).Text("OBJECTS").Text("[BuildExe],Sound=0").Int(1).Record_(Wave(99));
  const size_t mandatory = Mandatory().Size();
  // Every cut inside the optional part still loads; what is complete is kept.
  for (size_t cut = mandatory; cut <= full.Size(); ++cut) {
    SCOPED_TRACE(cut);
    test::WriteFile(dir / "p.qvp", full.Str().substr(0, cut));
    TProject p;
    ASSERT_TRUE(p.Load(dir / "p.qvp"));
    // Each slot record is 268 bytes, so the eight end 2144 bytes after the mandatory part.
    const size_t slotsEnd = mandatory + 8 * 268;
    // One complete slot record already counts, though the other seven are missing.
    EXPECT_EQ(p.SoundCount(), cut >= mandatory + 268 ? 1 : 0);
    // The objects text needs its 4-byte length and all 7 characters; anything less reads as empty.
    const bool objects = cut >= slotsEnd + 4 + 7;
    EXPECT_EQ(p.Objects.Text(), objects ? "OBJECTS" : "");
    // The extra wave is the last item, so only the uncut file replaces the default amplitude of 6.
    EXPECT_EQ(p.Waves[4].Amplitude, cut == full.Size() ? 99 : 6);
  }
}

// Every length from 0 bytes up to one short of the weather record's end must fail.
TEST(ProjectFile, EveryCutInTheMandatoryPartFails) {
  ScratchDir dir;
  const std::string full = Mandatory().Str();
  for (size_t cut = 0; cut < full.size(); ++cut) {
    test::WriteFile(dir / "p.qvp", full.substr(0, cut));
    TProject p;
    EXPECT_FALSE(p.Load(dir / "p.qvp")) << cut;
  }
}

// Each round loads a good file, then a bad one into the same TProject, to show what a failed Load
// resets and what it keeps.
TEST(ProjectFile, WrongMagicFailsAndLeavesTheProjectEmpty) {
  ScratchDir dir;
  std::string bytes = Mandatory().Str();
  for (size_t i = 0; i < 8; ++i) {
    std::string bad = bytes;
    bad[i] = char(bad[i] ^ 0x20);  // "qV060697", ... differ by case or digit
    test::WriteFile(dir / "p.qvp", bad);
    TProject p;
    ASSERT_TRUE(p.Load([&] {
      test::WriteFile(dir / "good.qvp", bytes);
      return dir / "good.qvp";
    }()));
    // Set between the two loads; the 240 checked below shows a failed Load leaves Speed alone,
    // while the pictures and waves are cleared.
    p.SetSpeed(240);
    EXPECT_FALSE(p.Load(dir / "p.qvp")) << i;
    EXPECT_TRUE(p.Picture.Empty());
    EXPECT_TRUE(p.AreaBitmap.Empty());
    EXPECT_EQ(p.Speed, 240);
    EXPECT_EQ(p.Weather.Kind, 0);
    EXPECT_EQ(p.Waves[0].Amplitude, 0);  // all-zero records after a failed read
  }
}

TEST(ProjectFile, MalformedLengthsFailWithoutAllocating) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each case announces more bytes than follow or a negative length or count; an extra image
  // length of -1 fails even though a -1 title length reads as empty in the next test.
  const Case cases[] = {
      {"five bytes", "QV060"},
      {"huge title", Bytes().Raw("QV060697").Int(INT32_MAX).Raw("abc").Str()},
      {"huge extra image", Bytes().Raw("QV060697").Text("").Text("").Int(0x7FFFFFF0).Str()},
      {"negative extra image", Bytes().Raw("QV060697").Text("").Text("").Int(-1).Str()},
      {"negative mask count",
       Bytes().Raw("QV060697").Text("").Text("").Int(0).Int(0).Zeros(128).Int(-2).Str()},
      {"huge mask count",
       Bytes().Raw("QV060697").Text("").Text("").Int(0).Int(0).Zeros(128).Int(0x40000000).Str()},
  };
  for (const auto& c : cases) {
    test::WriteFile(dir / "p.qvp", c.bytes);
    TProject p;
    EXPECT_FALSE(p.Load(dir / "p.qvp")) << c.name;
  }
}

TEST(ProjectFile, NegativeTextLengthIsAnEmptyTextThatConsumesNothing) {
  ScratchDir dir;
  // Title length -1 consumes nothing: the next four bytes are the description's.
  Bytes b;
  // After the description: an empty extra image, the ignored integer, 128 zero bytes for four wave
  // records, a mask of count 2 giving a 0 x 0 area, the picture, an empty legacy sound and 24 zero
  // bytes of weather.
  b.Raw("QV060697").Int(-1).Text("desc").Text("").Int(0).Zeros(128).Int(2).Int(0).Int(0).Text(SmallJpeg()).Text("")
      .Zeros(24);
  test::WriteFile(dir / "p.qvp", b.Str());
  TProject p;
  ASSERT_TRUE(p.Load(dir / "p.qvp"));
  EXPECT_EQ(p.Title, "");
  EXPECT_EQ(p.Description, "desc");
  EXPECT_TRUE(p.ExtraPicture.Empty());  // an empty extra image is no picture, not an error
}

TEST(ProjectFile, UndecodablePictureFails) {
  ScratchDir dir;
  Bytes b;
  // All lengths are in range and the mask is one pixel with no runs, so only decoding the picture
  // bytes can fail.
  b.Raw("QV060697").Text("").Text("").Text("").Int(0).Zeros(128).Int(2).Int(1).Int(1).Text("\xFF\xD8garbage")
      .Text("").Zeros(24);
  test::WriteFile(dir / "p.qvp", b.Str());
  TProject p;
  EXPECT_FALSE(p.Load(dir / "p.qvp"));
}

// A legacy name of <no Sound> in any letter case, or an empty one, adds nothing; any other goes
// into the first unused slot with Mode 0, and LegacySound ends empty either way.
TEST(ProjectModel, LegacySound) {
  struct Case {
    const char* legacy;
    std::vector<TSoundSlot> slots;
    bool writeSlots;
    int32_t count;
    int slotOfName;  // -1: no slot gets it
  };
  const Case cases[] = {
      {"<no Sound>", {}, false, 0, -1},
      {"<NO SOUND>", {}, true, 0, -1},
      {"rain.wav", {}, false, 1, 0},
      {"rain.wav", {Slot("a.wav", 2, 7, 8), Slot("b.wav", 1, 1, 1)}, true, 3, 2},
      {"", {}, false, 0, -1},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legacy);
    Bytes b = Mandatory(c.legacy);
    // Without writeSlots the file ends at the weather record.
    if (c.writeSlots) Slots(b, c.slots);
    test::WriteFile(dir / "p.qvp", b.Str());
    TProject p;
    ASSERT_TRUE(p.Load(dir / "p.qvp"));
    EXPECT_EQ(p.SoundCount(), c.count);
    EXPECT_EQ(p.LegacySound, "");
    if (c.slotOfName >= 0) {
      EXPECT_EQ(p.SoundSlots[size_t(c.slotOfName)].FileName(), c.legacy);
      EXPECT_EQ(p.SoundSlots[size_t(c.slotOfName)].Mode, 0);
    }
  }
}

// No slot is free, so the eight names come back unchanged and the count stays 8.
TEST(ProjectModel, LegacySoundIsDroppedWhenAllSlotsAreUsed) {
  ScratchDir dir;
  Bytes b = Mandatory("extra.wav");
  std::vector<TSoundSlot> all;
  for (int i = 0; i < 8; ++i) all.push_back(Slot(std::string("s").append(std::to_string(i)).append(".wav"), 1, 0, 0));
  Slots(b, all);
  test::WriteFile(dir / "p.qvp", b.Str());
  TProject p;
  ASSERT_TRUE(p.Load(dir / "p.qvp"));
  EXPECT_EQ(p.SoundCount(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.SoundSlots[size_t(i)].FileName(), std::string("s").append(std::to_string(i)).append(".wav"));
}

TEST(ProjectModel, WeatherOpacityDefaults) {
  struct Case {
    int32_t kind, opacity, expected;
  };
  // A zero opacity becomes 9 for kind 1 and 6 for kind 2; a non-zero one is kept, and kinds 0 and
  // 3 keep 0.
  const Case cases[] = {{1, 0, 9}, {2, 0, 6}, {1, 4, 4}, {0, 0, 0}, {2, 3, 3}, {3, 0, 0}};
  ScratchDir dir;
  for (const auto& c : cases) {
    TWeatherParam w;
    w.Kind = c.kind;
    w.Opacity = c.opacity;
    test::WriteFile(dir / "p.qvp", Mandatory("", w).Str());
    TProject p;
    ASSERT_TRUE(p.Load(dir / "p.qvp"));
    EXPECT_EQ(p.Weather.Opacity, c.expected) << c.kind << "/" << c.opacity;
  }
}

// w, h and pixels are only checked when ok is true.
struct MaskCase {
  const char* name;
  std::vector<int32_t> values;
  int32_t w, h;
  std::vector<uint32_t> pixels;  // row by row; empty: not checked
  bool ok;
};

TEST(DecodeAreaMask, Cases) {
  // Runs as above, count in the tens and index in the units; index 0, 7 and 8 give black, zero or
  // negative counts write nothing, and overfilling the area, runs with width 0 or a side above
  // 16384 throw.
  const MaskCase cases[] = {
      {"worked example", {3, 2, 21, 30, 12}, 3, 2, {0xFF, 0xFF, 0, 0, 0, 0xFF00FF}, true},
      {"no runs", {4, 3}, 4, 3, std::vector<uint32_t>(12, 0), true},
      {"5 and -17 write nothing, 18 one pixel of no area", {2, 1, 5, -17, 18, 16}, 2, 1, {0, 0xFFFF}, true},
      {"every colour index", {7, 1, 11, 12, 13, 14, 15, 16, 17}, 7, 1,
       {0xFF, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFF00, 0xFFFF, 0}, true},
      {"a run across rows", {2, 3, 53}, 2, 3, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0}, true},
      {"runs past the last row", {2, 1, 31}, 0, 0, {}, false},
      {"one pixel too many", {2, 2, 21, 21, 11}, 0, 0, {}, false},
      {"width 0 with runs", {0, 5, 11}, 0, 0, {}, false},
      {"width 0 with empty runs", {0, 5, 1, -30}, 0, 5, {}, true},
      {"negative size reads as 0", {-4, 2}, 0, 2, {}, true},
      {"fewer than two values", {7}, 0, 0, {}, true},
      {"nothing", {}, 0, 0, {}, true},
      {"above the side limit", {16385, 1}, 0, 0, {}, false},
      {"above the pixel limit", {16384, 16385}, 0, 0, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap32 b;
    if (!c.ok) {
      EXPECT_THROW(DecodeAreaMask(c.values, b), std::runtime_error);
      continue;
    }
    DecodeAreaMask(c.values, b);
    EXPECT_EQ(b.Width(), c.w);
    EXPECT_EQ(b.Height(), c.h);
    // pixels is empty whenever w is 0, so the modulo never divides by zero.
    for (size_t i = 0; i < c.pixels.size(); ++i)
      EXPECT_EQ(b.At(int32_t(i) % c.w, int32_t(i) / c.w), c.pixels[i]) << i;
  }
}

TEST(DecodeAreaMask, LongRunFillsTheWholeBitmapQuickly) {
  Bitmap32 b;
  // 160000003 is one run of 16,000,000 pixels of index 3, exactly 4000 x 4000.
  DecodeAreaMask({4000, 4000, 16000000 * 10 + 3}, b);
  EXPECT_EQ(b.At(0, 0), 0xFF0000u);
  EXPECT_EQ(b.At(3999, 3999), 0xFF0000u);
}

struct ExtraInfoCase {
  const char* name;
  std::string text;
  TExtraInfo expected;
};

TEST(ParseExtraInfo, Cases) {
  // Each expected value is a default-constructed TExtraInfo with only the named fields changed.
  TExtraInfo defaults;
  TExtraInfo scr = defaults;
  scr.ScrFilename = "a.scr";
  scr.ScrMusic = true;
  TExtraInfo quoted = defaults;
  quoted.ExeFilename = "My Scene.exe";
  TExtraInfo unquoted = defaults;
  unquoted.ExeFilename = "My";
  TExtraInfo full;
  full.ExeFilename = "x.exe";
  full.ExeSound = false;
  full.ExeMusicFile = "m.mp3";
  full.ExeMusic = true;
  full.ScrFilename = "y.scr";
  full.ScrMusicFile = "s \"q\".mid";
  full.ScrMusic = true;
  full.ScrSound = false;
  TExtraInfo open = defaults;
  open.ExeFilename = "Open end";
  // Items split at commas, spaces and line breaks unless quoted, a doubled quote inside quotes
  // gives one quote, names ignore case, $1 and 0x2 both read as true, and only the first matching
  // section and key count.
  const ExtraInfoCase cases[] = {
      {"three items", "[BuildScr],Filename=a.scr,Music=1", scr},
      {"quoted keeps its space", "[BuildExe],\"Filename=My Scene.exe\"", quoted},
      {"unquoted splits at the space", "[BuildExe],Filename=My Scene.exe", unquoted},
      {"every field, doubled quotes, case and hex",
       "[buildexe] filename=x.exe,Sound=0,MusicFile=m.mp3,Music=$1\r\n[BuildScr],Filename=y.scr,"
       "\"MusicFile=s \"\"q\"\".mid\",Music=0x2,Sound=0",
       full},
      {"first section and key win", "[BuildScr],Filename=a.scr,Music=1,Filename=b.scr,[BuildScr],Music=0", scr},
      {"not an integer gives the default", "[BuildExe],Sound=yes,Music=", defaults},
      {"quote without its end runs to the end", "[BuildExe],\"Filename=Open end", open},
      {"empty text", "", defaults},
      {"trailing comma", "[BuildScr],Filename=a.scr,Music=1,", scr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TProject p;
    p.ParseExtraInfo(c.text);
    const TExtraInfo& e = p.ExtraInfo;
    EXPECT_EQ(e.ExeFilename, c.expected.ExeFilename);
    EXPECT_EQ(e.ExeSound, c.expected.ExeSound);
    EXPECT_EQ(e.ExeMusicFile, c.expected.ExeMusicFile);
    EXPECT_EQ(e.ExeMusic, c.expected.ExeMusic);
    EXPECT_EQ(e.ScrFilename, c.expected.ScrFilename);
    EXPECT_EQ(e.ScrMusicFile, c.expected.ScrMusicFile);
    EXPECT_EQ(e.ScrMusic, c.expected.ScrMusic);
    EXPECT_EQ(e.ScrSound, c.expected.ScrSound);
  }
}

// Unquoted items are trimmed, empty items are kept, text after a closing quote starts a new item,
// a line break also splits, and a NUL byte ends the text.
TEST(SplitCommaText, Lines) {
  EXPECT_EQ(SplitCommaText("a, b ,,c"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(SplitCommaText("a,"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(SplitCommaText("  \"x,y\"z"), (std::vector<std::string>{"x,y", "z"}));
  EXPECT_EQ(SplitCommaText("one\ntwo"), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(SplitCommaText(std::string("a\0b", 3)), (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace lumora
