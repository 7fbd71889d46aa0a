// lumora-render: plays a scene without a display, on simulated time, and writes
// its frames as PNG or binary PPM files, or pipes them to ffmpeg for a video.
//
//   lumora-render SCENE --out DIR [--frames N] [--size WxH] [--proportional]
//                 [--speed PCT] [--frame-ms MS] [--seed N] [--clock HH:MM:SS]
//                 [--clock-corner 0..3] [--format png|ppm|none] [--video FILE.mp4]
//
// The Step inside Prepare sees no time pass; every later Step sees exactly
// --frame-ms. Frame k (from 0) is the engine's output after the (k + 1)-th Step
// that follows Prepare.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/uAnimEngine.h"
#include "engine/uResizer.h"
#include "package/PackageFolder.h"
#include "package/uQVProject.h"
#include "platform/Png.h"
#include "platform/Seams.h"

namespace lumora {
namespace {

constexpr const char* kUsage =
    "usage: lumora-render SCENE --out DIR [--frames N] [--size WxH] [--proportional]\n"
    "                     [--speed PCT] [--frame-ms MS] [--seed N] [--clock HH:MM:SS]\n"
    "                     [--clock-corner 0..3] [--format png|ppm|none] [--video FILE.mp4]\n"
    "\n"
    "Plays SCENE (a scene package or a bare project file) on simulated time and writes\n"
    "its frames to DIR as frame0000.png, frame0001.png, ... (or .ppm).\n"
    "  --frames N        number of frames (default 100)\n"
    "  --size WxH        fit the scene to W x H as the play window does with Stretch on\n"
    "  --proportional    keep the picture's proportions; it is centred on black\n"
    "  --speed PCT       scene speed in percent (default: the project's, 100)\n"
    "  --frame-ms MS     simulated time per frame (default 32)\n"
    "  --seed N          fix every random draw\n"
    "  --clock HH:MM:SS  show the clock, starting at that time\n"
    "  --clock-corner C  the clock's corner 0..3 (shows the clock)\n"
    "  --format F        png (default), ppm (binary P6) or none\n"
    "  --video FILE      also encode the frames with ffmpeg (H.264, 31.25 frames a second)\n";

// Separates a bad command line (exit 2, with the usage text) from failures while rendering (exit
// 1).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string scene;
  std::string out;
  int32_t frames = 100;
  // --size sets both values together, or both stay 0.
  int32_t width = 0, height = 0;  // 0: the picture's size
  bool proportional = false;
  std::optional<int32_t> speed;
  // 32 ms per frame matches the 31.25 frames a second given to ffmpeg (1000 / 32 = 31.25).
  uint32_t frameMs = 32;
  // Without a seed, the random source is built by its default constructor.
  std::optional<uint64_t> seed;
  std::optional<ClockTime> clock;
  // Giving only the corner also turns the clock on; see showClock in Run.
  std::optional<int32_t> clockCorner;
  std::string format = "png";
  std::string video;
};

// The whole text must be a base-10 number within lo..hi inclusive. A stoll failure (no digits, or
// outside the long long range) sets used to 0 and ends in the same UsageError. For example, '12x'
// stops at used = 2 of 3 and is refused.
int64_t ParseInt(const std::string& option, const std::string& text, int64_t lo, int64_t hi) {
  size_t used = 0;
  long long v = 0;
  try {
    v = std::stoll(text, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty() || v < lo || v > hi)
    throw UsageError(option + " wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                     ", not '" + text + "'");
  return v;
}

ClockTime ParseClock(const std::string& text) {
  int h = 0, m = 0, s = 0;
  char end = 0;
  // A trailing character makes sscanf fill end and return 4, so '12:00:00x' and '12:00:00 ' are
  // refused; fewer than three numbers return less than 3.
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &end) != 3 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 ||
      s > 59)
    throw UsageError("--clock wants HH:MM:SS (00:00:00 to 23:59:59), not '" + text + "'");
  return ClockTime{h, m, s};
}

// Options and the scene may come in any order. A lone '-' counts as a scene name, not as an
// option.
Options ParseArgs(int argc, char** argv) {
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next word as this option's value and moves i past it, so a value that starts with
    // a dash is still taken as the value.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--out") {
      o.out = value();
    } else if (a == "--frames") {
      o.frames = int32_t(ParseInt(a, value(), 0, 10000000));
    } else if (a == "--size") {
      const std::string v = value();
      // Splits at the first x or X: '640x480' gives 640 and 480. Each side must be
      // 1..kMaxBitmapSide.
      const size_t x = v.find_first_of("xX");
      if (x == std::string::npos) throw UsageError("--size wants WxH, not '" + v + "'");
      o.width = int32_t(ParseInt(a, v.substr(0, x), 1, kMaxBitmapSide));
      o.height = int32_t(ParseInt(a, v.substr(x + 1), 1, kMaxBitmapSide));
    } else if (a == "--proportional") {
      o.proportional = true;
    } else if (a == "--speed") {
      o.speed = int32_t(ParseInt(a, value(), 1, 100000));
    } else if (a == "--frame-ms") {
      // 0 is allowed; every Step then sees no time pass.
      o.frameMs = uint32_t(ParseInt(a, value(), 0, 3600000));
    } else if (a == "--seed") {
      // Limited to INT64_MAX because ParseInt works in signed 64-bit.
      o.seed = uint64_t(ParseInt(a, value(), 0, INT64_MAX));
    } else if (a == "--clock") {
      o.clock = ParseClock(value());
    } else if (a == "--clock-corner") {
      o.clockCorner = int32_t(ParseInt(a, value(), 0, 3));
    } else if (a == "--format") {
      o.format = value();
      if (o.format != "png" && o.format != "ppm" && o.format != "none")
        throw UsageError("--format is png, ppm or none, not '" + o.format + "'");
    } else if (a == "--video") {
      o.video = value();
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError("unknown option " + a);
    } else if (o.scene.empty()) {
      o.scene = a;
    } else {
      throw UsageError("more than one scene given ('" + o.scene + "', '" + a + "')");
    }
  }
  if (o.scene.empty()) throw UsageError("no scene given");
  // With --format none no frames are written, so --out is not needed then, for example when only
  // --video is wanted.
  if (o.out.empty() && o.format != "none") throw UsageError("--out DIR is needed to write frames");
  if (o.proportional && o.width == 0) throw UsageError("--proportional needs --size");
  return o;
}

// The clock shows the start time moved on by the simulated time.
class SimulatedWallClock final : public WallClock {
 public:
  // Remembers the tick at construction. Now adds the whole elapsed seconds to the start time and
  // wraps at 24 hours.
  SimulatedWallClock(TimeSource& time, ClockTime start) : time_(time), startTick_(time.Ticks()), start_(start) {}
  ClockTime Now() const override {
    // Unsigned subtraction stays correct across a wrap of the 32-bit tick counter.
    const uint32_t elapsed = time_.Ticks() - startTick_;
    // For a start of 23:59:30 and 45000 ms elapsed: 86370 + 45 = 86415, and 86415 mod 86400 = 15,
    // which gives 00:00:15.
    const int64_t secs = (int64_t(start_.hour) * 3600 + start_.minute * 60 + start_.second + elapsed / 1000) % 86400;
    return ClockTime{int(secs / 3600), int(secs / 60 % 60), int(secs % 60)};
  }

 private:
  TimeSource& time_;
  uint32_t startTick_;
  ClockTime start_;
};

// A running ffmpeg that takes raw RGB frames on its standard input.
class VideoPipe {
 public:
  VideoPipe(const std::string& file, int32_t w, int32_t h) {
    // PATH is searched first, so a missing ffmpeg gives a clear message here rather than a failed
    // child that only shows up at Finish.
    if (!FindInPath("ffmpeg"))
      throw std::runtime_error("--video needs ffmpeg, which is not installed (Debian package \"ffmpeg\")");
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error(std::string("cannot start ffmpeg: ") + std::strerror(errno));
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    // Input is headerless rgb24 of exactly w x h pixels per frame, so each Write must pass one
    // whole frame of w*h*3 bytes.
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                                     "rgb24", "-video_size", size, "-framerate", "31.25", "-i", "-",
                                     // H.264 in yuv420p wants even sides.
                                     "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                     file};
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error(std::string("cannot start ffmpeg: ") + std::strerror(errno));
    // In the child, the pipe's read end becomes standard input and both original ends are closed,
    // so ffmpeg sees end of input once the parent closes its write end.
    if (pid_ == 0) {
      dup2(fds[0], 0);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp("ffmpeg", argv.data());
      // Reached only if exec failed. _exit keeps the child from running the parent's exit handlers
      // or flushing its copied stdio buffers.
      _exit(127);
    }
    // The parent keeps only the write end, so once ffmpeg exits a write fails with EPIPE (SIGPIPE
    // is ignored in main).
    close(fds[0]);
    fd_ = fds[1];
  }
  // Runs when rendering stops through an exception: closing the pipe ends ffmpeg's input, and the
  // wait reaps the child. After Finish both are already -1, so nothing is done.
  ~VideoPipe() {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  VideoPipe(const VideoPipe&) = delete;
  VideoPipe& operator=(const VideoPipe&) = delete;

  // Loops because write may take only part of a large frame. EINTR is retried; a return of 0 or
  // any other error, such as EPIPE after ffmpeg quit, ends the render.
  void Write(const std::vector<uint8_t>& rgb) {
    size_t done = 0;
    while (done < rgb.size()) {
      const ssize_t n = write(fd_, rgb.data() + done, rgb.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("ffmpeg stopped taking frames (see its message above)");
      done += size_t(n);
    }
  }

  // Closes the pipe and waits for ffmpeg; throws when it failed.
  void Finish() {
    // Closing the write end is ffmpeg's end of input. Only a normal exit with status 0 counts as
    // success; a signal, or exit 127 from a failed exec, is a failure.
    close(fd_);
    fd_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      throw std::runtime_error("ffmpeg could not write the video (see its message above)");
  }

 private:
  // Walks PATH the way execvp does: an empty entry means the current folder, and /usr/bin:/bin is
  // used when PATH is unset. The loop runs until start passes the size, so a trailing ':' still
  // yields the empty entry.
  static bool FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
      const size_t end = std::min(all.find(':', start), all.size());
      const std::string dir = all.substr(start, end - start);
      const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return true;
      start = end + 1;
    }
    return false;
  }

  int fd_ = -1;
  pid_t pid_ = -1;
};

// Takes red from bits 16..23, green from 8..15 and blue from 0..7 of each pixel and drops the top
// byte. rgb is resized so it can be reused across frames; 640x480 gives 921600 bytes.
void ToRgb(const Bitmap32& frame, std::vector<uint8_t>& rgb) {
  rgb.resize(size_t(frame.Width()) * size_t(frame.Height()) * 3);
  uint8_t* out = rgb.data();
  for (int32_t y = 0; y < frame.Height(); ++y) {
    const uint32_t* row = frame.Row(y);
    for (int32_t x = 0; x < frame.Width(); ++x) {
      *out++ = uint8_t(row[x] >> 16);
      *out++ = uint8_t(row[x] >> 8);
      *out++ = uint8_t(row[x]);
    }
  }
}

// Binary P6 is a text header with width, height and maxval 255, followed by the packed RGB rows
// from top to bottom. The stream state is checked once, after the write.
void WritePpm(const std::string& path, const Bitmap32& frame, std::vector<uint8_t>& rgb) {
  ToRgb(frame, rgb);
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << frame.Width() << " " << frame.Height() << "\n255\n";
  f.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

// Uses at least four digits, so k = 7 gives frame0007.png and names sort in frame order up to
// frame9999.
std::string FrameName(int32_t k, const std::string& ext) {
  char name[32];
  std::snprintf(name, sizeof name, "frame%04d.%s", k, ext.c_str());
  return name;
}

// Opening first separates a missing or unreadable path, reported with errno's text, from a file
// that opens but does not load. The stat check gives a folder its own message.
void LoadScene(const std::string& path, TProject& project) {
  std::ifstream probe(path, std::ios::binary);
  if (!probe) throw std::runtime_error("cannot open scene '" + path + "': " + std::strerror(errno));
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw std::runtime_error("'" + path + "' is a folder, not a scene package or project file");
  probe.close();
  if (!LoadProjectFrom(path, project))
    throw std::runtime_error("'" + path + "' is not a readable scene package or project file");
  if (project.Picture.Empty()) throw std::runtime_error("scene '" + path + "' has no picture");
}

int Run(const Options& o) {
  TProject project;
  LoadScene(o.scene, project);
  // The project is fitted and its speed set before the engine receives it.
  if (o.width > 0) FitToScreen(o.proportional, project, o.width, o.height);
  if (o.speed) project.SetSpeed(*o.speed);

  // The wall clock below reads this same source, so the shown clock moves by frame-ms each frame,
  // not by real time.
  ManualTimeSource time(0);
  std::optional<RandomSource> random;
  if (o.seed)
    random.emplace(*o.seed);
  else
    random.emplace();
  const bool showClock = o.clock.has_value() || o.clockCorner.has_value();
  // Without --clock, the clock starts at the real local time of the run and then advances only
  // with simulated time.
  SimulatedWallClock wall(time, o.clock ? *o.clock : LocalWallClock().Now());

  TAnimEngine engine(EngineServices{&time, &*random, &wall});
  engine.AssignProject(project);
  engine.ShowClock = showClock;
  if (o.clockCorner) engine.Clock.Corner = uint8_t(*o.clockCorner);
  engine.Prepare();
  engine.SetWeather(project.Weather.Kind > 0);

  // With --proportional the fitted picture is centred on a black frame of the
  // asked size, as the play window shows it.
  const int32_t outW = o.width > 0 ? o.width : engine.Width;
  const int32_t outH = o.height > 0 ? o.height : engine.Height;
  // Framed when the engine's size differs from the asked size. The canvas is allocated once and
  // reused for every frame.
  const bool framed = outW != engine.Width || outH != engine.Height;
  Bitmap32 canvas;
  if (framed) canvas.SetSize(outW, outH);

  if (o.format != "none") {
    std::error_code ec;
    // Errors go into ec instead of being thrown. The is_directory check afterwards decides, so an
    // existing folder passes.
    std::filesystem::create_directories(o.out, ec);
    if (!std::filesystem::is_directory(o.out))
      throw std::runtime_error("cannot create the output folder '" + o.out + "'" +
                               (ec ? ": " + ec.message() : std::string()));
  }
  std::optional<VideoPipe> video;
  // Started before the first frame, with the output size that every frame sent to it has.
  if (!o.video.empty()) video.emplace(o.video, outW, outH);

  std::vector<uint8_t> rgb;
  double totalMs = 0, maxMs = 0;
  auto lastReport = std::chrono::steady_clock::now();
  for (int32_t k = 0; k < o.frames; ++k) {
    time.Advance(o.frameMs);
    // Only the engine's Step is timed for the stats; writing files and feeding the video are left
    // out.
    const auto t0 = std::chrono::steady_clock::now();
    engine.Step();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    totalMs += ms;
    maxMs = std::max(maxMs, ms);

    const Bitmap32* frame = &engine.OutputBitmap();
    if (framed) {
      // Centres the picture: an engine 1440 wide in a 1920 output gives x = 240. The borders are
      // never drawn on, so they keep the canvas's initial content.
      CopyRect(*frame, canvas, (outW - engine.Width) / 2, (outH - engine.Height) / 2);
      frame = &canvas;
    }
    if (o.format == "png") WritePng((std::filesystem::path(o.out) / FrameName(k, "png")).string(), *frame);
    if (o.format == "ppm") WritePpm((std::filesystem::path(o.out) / FrameName(k, "ppm")).string(), *frame, rgb);
    if (video) {
      ToRgb(*frame, rgb);
      video->Write(rgb);
    }
    const auto now = std::chrono::steady_clock::now();
    // Progress goes to standard error at most once per second of real time.
    if (now - lastReport > std::chrono::seconds(1)) {
      std::fprintf(stderr, "lumora-render: frame %d of %d\n", k + 1, o.frames);
      lastReport = now;
    }
  }
  if (video) video->Finish();

  // With zero frames the mean is printed as 0 instead of dividing by zero.
  std::fprintf(stderr, "steps %d mean_ms %.3f max_ms %.3f\n", o.frames, o.frames ? totalMs / o.frames : 0.0, maxMs);
  if (o.format != "none")
    std::fprintf(stderr, "lumora-render: %d frames of %dx%d in %s\n", o.frames, outW, outH, o.out.c_str());
  if (!o.video.empty()) std::fprintf(stderr, "lumora-render: video in %s\n", o.video.c_str());
  return 0;
}

}  // namespace
}  // namespace lumora

int main(int argc, char** argv) {
  // A closed ffmpeg shows up as a write error, not as a signal.
  signal(SIGPIPE, SIG_IGN);
  // --help or -h is looked for before parsing, so it wins even when other arguments are invalid.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(lumora::kUsage, stdout);
      return 0;
    }
  try {
    return lumora::Run(lumora::ParseArgs(argc, argv));
  } catch (const lumora::UsageError& e) {
    std::fprintf(stderr, "lumora-render: %s\n\n%s", e.what(), lumora::kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumora-render: %s\n", e.what());
    return 1;
  }
}
