// lumora-render end to end: a scene packed by lumora-pack, rendered to files,
// compared with the engine run in this process on the same simulated time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/uAnimEngine.h"
#include "package/PackageFolder.h"
#include "package/uQVProject.h"
#include "platform/Png.h"
#include "platform/Seams.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// `code` stays -1 when the command did not exit normally; `err` holds what it wrote to stderr.
struct Result {
  int code = -1;
  std::string err;
};

// Whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Wraps the argument in single quotes for the shell, turning each embedded quote into '\'' (close,
// escaped quote, reopen): it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class RenderCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test processes apart; `remove_all` clears anything left by
    // an earlier run.
    dir_ = fs::temp_directory_path() / ("lumora-render-test-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A 64 x 48 picture with a lake (area 1, reflection) in its lower half and a
    // column-wave strip (area 3), with snow so random draws matter.
    Bitmap32 picture(64, 48), areas(64, 48);
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        // Red is x * 4 (0..252), green y * 5 (0..235) and blue the low byte of x * y, so nearly
        // every pixel differs from its neighbours and any shift shows in a frame.
        picture.At(x, y) = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x * y) & 0xFF);
        areas.At(x, y) = y >= 24 ? AreaColours[1] : (y >= 8 && y < 16 ? AreaColours[3] : 0x00FFFFFFu);
      }
    WritePng((dir_ / "photo.png").string(), picture);
    WritePng((dir_ / "areas.png").string(), areas);
    std::ofstream(dir_ / "scene.ini") << "[Scene]\nTitle=Test lake\nPicture=photo.png\nAreaMap=areas.png\n"
                                         "[Wave0]\nReflection=1\nHorizontalShift=1\n"
                                         "[Wave2]\nStyle=3\nAmplitude=3\n"
                                         "[Weather]\nKind=1\nCount=40\nSpeedStep=10\nOpacity=9\n";
    // Packs `scene.ini` into `scene.qvp`; an assertion failing in `SetUp` stops the test before
    // its body runs.
    ASSERT_EQ(
        Run(Quote(LUMORA_PACK) + " project " + Quote((dir_ / "scene.ini").string()) + " -o " + Quote(Project())).code,
        0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Project() const { return (dir_ / "scene.qvp").string(); }

  // Stdout is dropped and stderr goes to `stderr.txt`, which each call overwrites and then reads
  // back. The `system` status is decoded with `WIFEXITED`, so a process ended by a signal reports
  // -1.
  Result Run(const std::string& command) {
    const fs::path err = dir_ / "stderr.txt";
    const int status = std::system((command + " >/dev/null 2>" + Quote(err.string())).c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadAll(err);
    return r;
  }

  Result Render(const std::string& scene, const std::string& args) {
    return Run(Quote(LUMORA_RENDER) + " " + Quote(scene) + " " + args);
  }

  fs::path dir_;
};

// Width, height and RGB bytes of a binary PPM.
struct Ppm {
  int w = 0, h = 0;
  std::string rgb;
};

// `f.get()` consumes the single whitespace byte after maxval, so the read starts at the first
// pixel. `EXPECT` is used rather than `ASSERT` because a value-returning function cannot use
// `ASSERT`; a bad file is reported and the test goes on.
Ppm ReadPpm(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Ppm out;
  f >> magic >> out.w >> out.h >> maxval;
  f.get();
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(maxval, 255);
  out.rgb.resize(size_t(out.w) * size_t(out.h) * 3);
  f.read(out.rgb.data(), std::streamsize(out.rgb.size()));
  EXPECT_TRUE(f) << p;
  return out;
}

TEST_F(RenderCli, FramesAreTheEnginesOutputAfterEachSimulatedStep) {
  const fs::path out = dir_ / "frames";
  const Result r =
      Render(Project(), "--out " + Quote(out.string()) + " --frames 3 --seed 7 --frame-ms 40 --format ppm");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("steps 3 mean_ms "), std::string::npos) << r.err;

  // The same scene in this process: Prepare at tick 0, then Step after 40 ms each.
  TProject project;
  ASSERT_TRUE(LoadProjectFrom(Project(), project));
  // Tick 0, seed 7 and the 40 ms steps match the command's `--seed 7 --frame-ms 40`; snow is on
  // because the scene's kind is 1.
  ManualTimeSource time(0);
  RandomSource random(7);
  FixedWallClock wall(ClockTime{});
  TAnimEngine engine(EngineServices{&time, &random, &wall});
  engine.AssignProject(project);
  engine.Prepare();
  engine.SetWeather(true);
  std::string previous;
  for (int k = 0; k < 3; ++k) {
    time.Advance(40);
    engine.Step();
    const Bitmap32& frame = engine.OutputBitmap();
    std::string rgb;
    for (int32_t y = 0; y < frame.Height(); ++y)
      for (int32_t x = 0; x < frame.Width(); ++x) {
        const uint32_t p = frame.At(x, y);
        // The alpha byte is dropped; each `char` keeps the low byte of R, G or B, in PPM's order.
        rgb += {char(p >> 16), char(p >> 8), char(p)};
      }
    char name[32];
    std::snprintf(name, sizeof name, "frame%04d.ppm", k);
    const Ppm ppm = ReadPpm(out / name);
    EXPECT_EQ(ppm.w, 64);
    EXPECT_EQ(ppm.h, 48);
    // `EXPECT_TRUE` on `==` avoids printing two 9216-byte strings when they differ.
    EXPECT_TRUE(ppm.rgb == rgb) << "frame " << k;
    EXPECT_NE(rgb, previous) << "the scene moves from frame to frame";
    previous = rgb;
  }
  // `--frames 3` writes exactly frames 0..2.
  EXPECT_FALSE(fs::exists(out / "frame0003.ppm"));
}

TEST_F(RenderCli, ASeedRepeatsEveryFrameAndPngsAreWritten) {
  const fs::path a = dir_ / "a", b = dir_ / "b";
  ASSERT_EQ(Render(Project(), "--out " + Quote(a.string()) + " --frames 2 --seed 3").code, 0);
  ASSERT_EQ(Render(Project(), "--out " + Quote(b.string()) + " --frames 2 --seed 3").code, 0);
  for (const char* name : {"frame0000.png", "frame0001.png"}) {
    const Bitmap32 x = ReadPng((a / name).string()), y = ReadPng((b / name).string());
    ASSERT_EQ(x.Width(), 64);
    ASSERT_EQ(x.Height(), 48);
    bool same = true;
    // Compares raw 32-bit words, alpha included.
    for (int32_t i = 0; i < 64 * 48; ++i) same = same && x.Data()[i] == y.Data()[i];
    EXPECT_TRUE(same) << name;
  }
}

TEST_F(RenderCli, ProportionalSizeIsCentredOnBlack) {
  // 64 x 48 into 80 x 40: the height is kept, W = Round(40 x 64 / 48) = 53,
  // centred at x = (80 - 53) / 2 = 13.
  const fs::path out = dir_ / "fit";
  const Result r = Render(Project(), "--out " + Quote(out.string()) +
                                         " --frames 1 --size 80x40 --proportional "
                                         "--format ppm --seed 1");
  ASSERT_EQ(r.code, 0) << r.err;
  const Ppm ppm = ReadPpm(out / "frame0000.ppm");
  ASSERT_EQ(ppm.w, 80);
  ASSERT_EQ(ppm.h, 40);
  auto pixel = [&](int x, int y) { return ppm.rgb.substr(size_t(y * 80 + x) * 3, 3); };
  // Column 12 lies just left of the picture at x = 13, and column 66 = 13 + 53 just right of it;
  // both are black, while (40, 2) lies inside the picture.
  EXPECT_EQ(pixel(12, 5), std::string(3, '\0'));
  EXPECT_EQ(pixel(66, 5), std::string(3, '\0'));
  EXPECT_NE(pixel(40, 2), std::string(3, '\0'));
}

TEST_F(RenderCli, FormatNoneWritesNothingAndReportsTheSteps) {
  const fs::path out = dir_ / "none";
  const Result r = Render(Project(), "--format none --frames 5 --out " + Quote(out.string()));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("steps 5 mean_ms "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" max_ms "), std::string::npos) << r.err;
  // With `--format none` even the output folder is not created, yet the step timings are still
  // reported.
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(RenderCli, RendersAPackageToo) {
  const std::string package = (dir_ / "lake.scr").string();
  // Any plain program will do as the engine the package is appended to.
  ASSERT_EQ(Run(Quote(LUMORA_PACK) + " build " + Quote((dir_ / "scene.ini").string()) + " -o " + Quote(package) +
                " --engine " + Quote(LUMORA_RENDER))
                .code,
            0);
  const Result r = Render(package, "--format ppm --frames 1 --seed 2 --out " + Quote((dir_ / "pkg").string()));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadPpm(dir_ / "pkg" / "frame0000.ppm").w, 64);
}

TEST_F(RenderCli, ClearErrors) {
  struct Case {
    std::string scene, args, message;
    int code;
  };
  std::ofstream(dir_ / "junk.qvp") << "not a project";
  // Missing or unreadable scenes exit with 1; bad or missing arguments exit with 2. Each case also
  // needs its message to appear in stderr.
  const Case cases[] = {
      {(dir_ / "missing.qvp").string(), "--out x", "cannot open scene", 1},
      {(dir_ / "junk.qvp").string(), "--out x", "not a readable scene", 1},
      {Project(), "", "--out DIR is needed", 2},
      {Project(), "--out x --size 10", "--size wants WxH", 2},
      {Project(), "--out x --clock 25:00:00", "--clock wants HH:MM:SS", 2},
      {Project(), "--out x --format gif", "--format is png, ppm or none", 2},
  };
  for (const Case& c : cases) {
    const Result r = Render(c.scene, c.args);
    EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(RenderCli, VideoNeedsFfmpeg) {
  const std::string video = (dir_ / "lake.mp4").string();
  const Result r = Render(Project(), "--format none --frames 4 --seed 1 --video " + Quote(video));
  // Either outcome is checked, depending on whether the shell finds an ffmpeg on the PATH.
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("ffmpeg, which is not installed"), std::string::npos) << r.err;
  } else {
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(fs::file_size(video), 0u);
  }
}

}  // namespace
}  // namespace lumora
