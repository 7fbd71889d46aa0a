// The scene packer: scene descriptions to packages, and back through inspect.
#include <gtest/gtest.h>

#include <sstream>

#include "package/PackageFolder.h"
#include "platform/Jpeg.h"
#include "platform/Png.h"
#include "tests/package/TestFiles.h"
#include "tools/pack/PackageReport.h"
#include "tools/pack/PackWriter.h"
#include "tools/pack/Scene.h"

namespace lumora {
namespace {

using test::ScratchDir;

// A 6 x 4 photograph and an area map painted with the area colours as pixel
// values: left half colour index 1 (#0000FF), bottom right index 3 (#FF0000),
// one pixel index 6 (#00FFFF), the rest white.
void WriteMedia(const ScratchDir& dir) {
  // The photo is 6 x 4, and the area map below must match it exactly.
  Bitmap32 photo(6, 4);
  photo.Clear(0x00336699u);
  WritePng(dir / "photo.png", photo);
  Bitmap32 map(6, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x) map.At(x, y) = x < 3 ? 0x0000FFu : (y >= 2 ? 0xFF0000u : 0xFFFFFFu);
  map.At(5, 0) = 0x00FFFFu;
  WritePng(dir / "areas.png", map);
  test::WriteFile(dir / "gulls.wav", "RIFF-gulls");
  test::WriteFile(dir / "theme.ogg", "OggS-theme");
  test::WriteFile(dir / "bird.gif", "GIF89a-bird");
  // Obj1 names the GIF by an absolute Windows path, and it must still resolve to the same local
  // file by its last part.
  test::WriteFile(dir / "objects.ini",
                  "[Obj0]\nObjType=GIF\nFilename=bird.gif\n[Obj1]\nObjType=IMG\nFilename=C:\\Pictures\\bird.gif\n");
}

// The title uses UTF-8, a trailing "; comment" and trailing spaces, and all of these are dropped
// on reading.
constexpr char kScene[] =
    "[Scene]\n"
    "Title=Lac \xC3\xA0 l'aube \xE2\x80\x94 calme   ; a comment\n"
    "Description=Reeds, \"still\" water\n"
    "Picture=photo.png\n"
    "ExtraPicture=photo.png\n"
    "AreaMap=areas.png\n"
    "[Wave0]\nAmplitude=9\nStyle=3\nReflection=1\nRipple=0\n"
    "[Wave4]\nPeriod=720\nHorizontalShift=1\n"
    "[Wave7]\nRandomRange=5\n"
    "[Weather]\nKind=1\nCount=300\nSpeedStep=10\nAngle=-15\nLength=4\n"
    "[Sound0]\nFile=gulls.wav\nMode=2\nSeconds1=5\nSeconds2=20\n"
    "[Audio]\nMusic=1\nMusicFile=theme.ogg\nMusicVolume=70\nSoundVolume=$50\n"
    "[Objects]\nFile=objects.ini\n"
    "[BuildScr]\nFilename=Lake Dawn.scr\nMusic=1\n"
    "[BuildExe]\nSound=0\n";

std::string BuildPackage(const ScratchDir& dir, const std::string& name) {
  WriteMedia(dir);
  test::WriteFile(dir / "scene.ini", kScene);
  const pack::Scene scene = pack::ReadScene(dir / "scene.ini");
  const std::string path = dir / name;
  // The 20-byte prefix ends with the unshifted marker text as a decoy, so the container's offset
  // is 20 + 13 = 33.
  test::WriteFile(path, "ENGINE {QVRESROURCE}" + pack::ContainerBytes(pack::PackageEntries(scene)));
  return path;
}

TEST(Pack, PackageRoundTripsThroughTheEngine) {
  ScratchDir dir;
  const std::string exe = BuildPackage(dir, "Lake.scr");
  TProject p;
  const UnpackedPackage u = UnpackPackage(exe, p);
  // The UTF-8 title is stored in Windows-1252, and the comment and trailing spaces are gone.
  EXPECT_EQ(p.Title, "Lac \xE0 l'aube \x97 calme");  // Windows-1252 bytes
  EXPECT_EQ(p.Description, "Reeds, \"still\" water");
  EXPECT_EQ(p.PictureWidth, 6);
  EXPECT_EQ(p.PictureHeight, 4);
  EXPECT_EQ(p.ExtraPicture.Width(), 6);
  ASSERT_EQ(p.AreaBitmap.Width(), 6);
  EXPECT_EQ(p.AreaBitmap.At(0, 0), AreaColours[1]);
  EXPECT_EQ(p.AreaBitmap.At(4, 3), AreaColours[3]);
  // White pixels in the area map become 0, not an area colour.
  EXPECT_EQ(p.AreaBitmap.At(4, 0), 0u);
  EXPECT_EQ(p.AreaBitmap.At(5, 0), AreaColours[6]);
  EXPECT_EQ(p.Waves[0].Amplitude, 9);
  EXPECT_EQ(p.Waves[0].Style, 3);
  EXPECT_EQ(p.Waves[0].Reflection, 1);
  EXPECT_EQ(p.Waves[0].Ripple, 0);
  // Wave 0 gives no Frequency, so the loaded value comes from the defaults.
  EXPECT_EQ(p.Waves[0].Frequency, 17);  // missing keys keep the defaults
  EXPECT_EQ(p.Waves[4].Period, 720);
  EXPECT_EQ(p.Waves[4].HorizontalShift, 1);
  EXPECT_EQ(p.Waves[7].RandomRange, 5);
  EXPECT_EQ(p.Weather.Kind, 1);
  EXPECT_EQ(p.Weather.Count, 300);
  EXPECT_EQ(p.Weather.Angle, -15);
  // Opacity is never set in the scene; the value 9 comes from the default applied at load time for
  // weather kind 1.
  EXPECT_EQ(p.Weather.Opacity, 9);  // snow's load-time default
  EXPECT_EQ(p.SoundCount(), 1);
  EXPECT_EQ(p.SoundSlots[0].Mode, 2);
  EXPECT_EQ(p.SoundSlots[0].Seconds2, 20);
  // The sound slot points at the extracted copy in the working folder, not at the scene's own
  // file.
  EXPECT_EQ(test::ReadFile(p.SoundSlots[0].FileName()), "RIFF-gulls");
  EXPECT_EQ(test::ReadFile(u.MusicFile), "OggS-theme");
  // The music is renamed to "music" while keeping the source file's extension.
  EXPECT_EQ(u.MusicFile, u.WorkingFolder + "music.ogg");
  EXPECT_TRUE(u.Music);
  EXPECT_EQ(u.MusicVolume, 70);
  // "$50" is read as hexadecimal: 0x50 is 80.
  EXPECT_EQ(u.SoundVolume, 80);
  EXPECT_EQ(test::ReadFile(u.WorkingFolder + "obj0.gif"), "GIF89a-bird");
  // Both objects get the same GIF, each written as objN.gif, while the objects text is stored as
  // written.
  EXPECT_EQ(test::ReadFile(u.WorkingFolder + "obj1.gif"), "GIF89a-bird");
  EXPECT_EQ(p.Objects.Text(),
            "[Obj0]\nObjType=GIF\nFilename=bird.gif\n[Obj1]\nObjType=IMG\nFilename=C:\\Pictures\\bird.gif\n");
  EXPECT_EQ(p.ExtraInfo.ScrFilename, "Lake Dawn.scr");
  EXPECT_TRUE(p.ExtraInfo.ScrMusic);
  EXPECT_FALSE(p.ExtraInfo.ExeSound);
  RemovePackageFiles(u);
  // Removal deletes the whole working folder, not only the listed files.
  EXPECT_FALSE(test::Exists(u.WorkingFolder));
}

TEST(Pack, InspectShowsEveryField) {
  ScratchDir dir;
  const std::string exe = BuildPackage(dir, "Lake.exe");
  std::ostringstream json;
  EXPECT_EQ(pack::Inspect(exe, json), 0);
  const std::string j = json.str();
  // The entries are checked as substrings of the JSON, so their order and the surrounding layout
  // are not tested.
  const char* expected[] = {
      "\"offset\": 33, \"count\": 6,",
      "\"Res\": [\"QVHeader.dat\", \"scene.qvp\", \"music.ogg\", \"sound0.wav\", \"obj0.gif\", \"obj1.gif\"]",
      "\"ResCount\": 6",
      "\"Music\": true",
      "\"MusicFile\": \"theme.ogg\"",
      "\"MusicVolume\": 70",
      "\"SoundVolume\": 80",
      "\"load_ok\": true",
      "\"Title\": \"Lac \xC3\xA0 l'aube \xE2\x80\x94 calme\"",
      "\"Description\": \"Reeds, \\\"still\\\" water\"",
      "\"Picture\": [6, 4]",
      "\"AreaBitmap\": [6, 4]",
      "\"AreaPixels\": [12, 0, 6, 0, 0, 1]",
      "{\"Amplitude\": 9, \"Frequency\": 17, \"WaveSpeed\": 15, \"Style\": 3, \"HorizontalShift\": false, "
      "\"Ripple\": false, \"Perspective\": true, \"Period\": 360, \"RandomRange\": 0, \"Reflection\": true}",
      "\"Weather\": {\"Kind\": 1, \"Count\": 300, \"SpeedStep\": 10, \"Angle\": -15, \"Length\": 4, \"Opacity\": 9}",
      "{\"FileName\": \"gulls.wav\", \"Mode\": 2, \"Seconds1\": 5, \"Seconds2\": 20}",
      "\"SoundCount\": 1",
      "\"ObjectsText\": \"[Obj0]\\nObjType=GIF\\nFilename=bird.gif\\n[Obj1]\\nObjType=IMG\\n"
      "Filename=C:\\\\Pictures\\\\bird.gif\\n\"",
      "\"ScrFilename\": \"Lake Dawn.scr\"",
      "\"ExeSound\": false",
  };
  for (const char* e : expected) EXPECT_NE(j.find(e), std::string::npos) << e << "\n" << j;
}

TEST(Pack, InspectExitCodes) {
  ScratchDir dir;
  std::ostringstream out;
  // Exit code 2 means the file could not be read at all.
  EXPECT_EQ(pack::Inspect(dir / "missing", out), 2);
  test::WriteFile(dir / "junk", "not a project");
  std::ostringstream junk;
  // Exit code 1 means the file was read but holds no container; JSON is still written, with a null
  // container and a failed load.
  EXPECT_EQ(pack::Inspect(dir / "junk", junk), 1);
  EXPECT_NE(junk.str().find("\"container\": null"), std::string::npos);
  EXPECT_NE(junk.str().find("\"load_ok\": false"), std::string::npos);
}

struct BadScene {
  const char* name;
  std::string scene;
  const char* message;  // part of the error
};

TEST(Pack, ErrorsNameTheFileSectionAndKey) {
  // Each message names the section and key that failed, or the file and section for object lists.
  const BadScene cases[] = {
      {"no picture", "[Scene]\nTitle=x\n", "[Scene] Picture: a scene needs its picture"},
      {"bad integer", "[Scene]\nPicture=photo.png\n[Wave3]\nAmplitude=big\n",
       "[Wave3] Amplitude: \"big\" is not an integer"},
      {"unknown key", "[Scene]\nPicture=photo.png\n[Weather]\nKnd=1\n", "[Weather] Knd: unknown key"},
      {"unknown section", "[Scene]\nPicture=photo.png\n[Wave8]\n", "[Wave8]: unknown section"},
      {"missing file", "[Scene]\nPicture=nothing.jpg\n", "[Scene] Picture: cannot read"},
      {"wrong area colour", "[Scene]\nPicture=photo.png\nAreaMap=badmap.png\n",
       "pixel (2, 1) has the colour #808080"},
      {"area map size", "[Scene]\nPicture=photo.png\nAreaMap=small.png\n",
       "the area map is 3x2 but the picture is 6x4"},
      {"sound gap", "[Scene]\nPicture=photo.png\n[Sound1]\nFile=gulls.wav\n", "[Sound1]: sounds must fill"},
      {"music without file", "[Scene]\nPicture=photo.png\n[Audio]\nMusic=1\n", "[Audio] MusicFile: Music=1 needs"},
      {"object numbering with a gap", "[Scene]\nPicture=photo.png\n[Objects]\nFile=gap.ini\n",
       "gap.ini [Obj1]: objects must be numbered"},
      {"volume range", "[Scene]\nPicture=photo.png\n[Audio]\nSoundVolume=101\n", "[Audio] SoundVolume: 101 is outside"},
  };
  ScratchDir dir;
  WriteMedia(dir);
  // A 6 x 4 map whose pixel (2, 1) has a colour that is not an area colour, while the other pixels
  // are left at the default.
  Bitmap32 bad(6, 4);
  bad.At(2, 1) = 0x808080u;
  WritePng(dir / "badmap.png", bad);
  WritePng(dir / "small.png", Bitmap32(3, 2));
  // Obj0 with ObjType=none seems to end the numbering, so the following Obj1 counts as a gap.
  test::WriteFile(dir / "gap.ini", "[Obj0]\nObjType=none\n[Obj1]\nObjType=IMG\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(dir / "s.ini", c.scene);
    try {
      pack::ReadScene(dir / "s.ini");
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      // Every error message must begin with the scene file's path, since rfind at position 0 only
      // matches a prefix.
      EXPECT_EQ(what.rfind(dir.Path(), 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

TEST(Pack, JpegPictureIsStoredUnchangedAndSizeResamples) {
  ScratchDir dir;
  Bitmap32 photo(40, 20);
  photo.Clear(0x00204060u);
  const auto jpeg = EncodeJpeg(photo, 80);
  test::WriteFile(dir / "p.jpg", std::string(jpeg.begin(), jpeg.end()));
  test::WriteFile(dir / "a.ini", "[Scene]\nPicture=p.jpg\n");
  // Without Size, the JPEG bytes are stored exactly as read.
  EXPECT_EQ(pack::ReadScene(dir / "a.ini").project.Picture, jpeg);
  test::WriteFile(dir / "b.ini", "[Scene]\nPicture=p.jpg\nSize=20x10\n");
  // With Size given, the picture is re-encoded at the new size, so only its decoded dimensions are
  // checked.
  const auto resized = pack::ReadScene(dir / "b.ini").project.Picture;
  Bitmap32 back;
  DecodeJpeg(resized.data(), resized.size(), back);
  EXPECT_EQ(back.Width(), 20);
  EXPECT_EQ(back.Height(), 10);
}

TEST(PackWriter, AreaMaskRuns) {
  const std::vector<uint8_t> idx = {1, 1, 0, 0, 0, 2};
  // The output starts with width 3 and height 2; the three runs, two 1s, three 0s and one 2,
  // become 21, 30 and 12.
  EXPECT_EQ(pack::EncodeAreaMask(idx, 3, 2), (std::vector<int32_t>{3, 2, 21, 30, 12}));
}

TEST(PackWriter, CommaTextRoundTrip) {
  // The lines include a comma, quotes and an empty line, and all of them must survive joining and
  // splitting.
  const std::vector<std::string> lines = {"[BuildScr]", "Filename=My Scene.scr", "Note=a,\"b\"", ""};
  EXPECT_EQ(SplitCommaText(pack::JoinCommaText(lines)), lines);
}

}  // namespace
}  // namespace lumora
