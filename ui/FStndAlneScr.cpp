// TfmStndAlneScr: set-up, frame loop, exit rules and clean-up of the play window.
// The window itself is a PlaySurface (SdlSurface.cpp, or the X11 host's window).
#include "ui/FStndAlneScr.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/uResizer.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "ui/Settings.h"

namespace lumora {

bool IsStandAloneExe(const std::string& exePath) {
  std::string ext = FileExtension(exePath);
  for (char& c : ext) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return ext == ".EXE";
}

TfmStndAlneScr::TfmStndAlneScr(std::string exePath, PlayMode mode, PlaySurface& surface,
                               const volatile std::sig_atomic_t* stop)
    : exePath_(std::move(exePath)), mode_(mode), surface_(surface), stop_(stop) {}

TfmStndAlneScr::~TfmStndAlneScr() {
  // Normally Loop has closed and destroyed the window already.
  Close();
  FormDestroy();
}

void TfmStndAlneScr::Run() {
  Start();
  Loop();
}

void TfmStndAlneScr::Start() {
  FormCreate();
  try {
    FormShow();
  } catch (...) {
    Close();
    FormDestroy();
    throw;
  }
}

void TfmStndAlneScr::Loop() {
  // LUMORA_STATS=1 asks for the frame rate of the run on standard error.
  const bool stats = std::getenv("LUMORA_STATS") != nullptr;
  const uint32_t startTick = time_.Ticks();
  uint64_t frames = 0;
  while (!closeWanted_) {
    surface_.Pump(*this, 0);
    if (stop_ && *stop_) closeWanted_ = true;
    if (closeWanted_) break;
    bool done = true;
    AppIdle(done);
    frames += done ? 0 : 1;
    // After a failed frame the next one waits for the next event, as a frame
    // loop on the application's idle handler does.
    while (done && !closeWanted_ && !(stop_ && *stop_)) {
      if (surface_.Pump(*this, 100)) break;
    }
  }
  if (stats) {
    const double seconds = double(uint32_t(time_.Ticks() - startTick)) / 1000.0;
    std::fprintf(stderr, "frames: %llu in %.1f s, %.1f per second\n", static_cast<unsigned long long>(frames),
                 seconds, seconds > 0 ? double(frames) / seconds : 0.0);
  }
  Close();
  FormDestroy();
}

void TfmStndAlneScr::FormCreate() {
  // Borders and style are the surface's: it was made for the mode.
  StandAlone = mode_ == PlayMode::StandAlone;
}

void TfmStndAlneScr::FormShow() {
  random_.Reseed();
  Project = std::make_unique<TProject>();
  Package = UnpackPackage(exePath_, *Project);

  const Settings settings = ReadWindowSettings(exePath_, Package.Music);
  const int32_t speed = settings.Speed;
  Stretch = settings.Stretch;
  Proportional = settings.Proportional;
  Sound = settings.Sound;
  Music = settings.Music;
  ShowClock = settings.ShowClock && !IsStandAloneExe(exePath_);
  ClockPos = uint8_t(settings.ClockPos & 0xFF);

  Engine = std::make_unique<TAnimEngine>(EngineServices{&time_, &random_, &wallClock_});

  const int32_t pictureW = Project->Picture.Width(), pictureH = Project->Picture.Height();
  int32_t screenW = 0, screenH = 0;
  surface_.ScreenSize(screenW, screenH);
  if (mode_ == PlayMode::StandAlone) {
    // A scene without a picture keeps the window's design size.
    if (pictureW > 0 && pictureH > 0) {
      surface_.SetBounds((screenW - pictureW) / 2, (screenH - pictureH) / 2, pictureW, pictureH);
    }
    FormResize();
  } else if (mode_ == PlayMode::FullScreen) {
    surface_.SetBounds(0, 0, screenW, screenH);
  }
  surface_.Show();

  int32_t clientW = 0, clientH = 0;
  surface_.ClientSize(clientW, clientH);
  const bool hasPicture = pictureW > 0 && pictureH > 0;
  if (Stretch && hasPicture && clientW > 0 && clientH > 0) {
    FitToScreen(Proportional, *Project, clientW, clientH);
    fittedW_ = clientW;
    fittedH_ = clientH;
  }
  Project->SetSpeed(speed);

  Engine->AssignProject(*Project);
  Engine->ShowClock = ShowClock;
  Engine->Clock.Corner = ClockPos;
  // A run without a scene (no package) shows black instead of failing.
  if (hasPicture) {
    Engine->Prepare();
    Engine->SetWeather(Project->Weather.Kind > 0);
    prepared_ = true;
  }

  Mouse.Reset();
  idleInstalled_ = true;
  if (mode_ == PlayMode::FullScreen) {
    surface_.MakeTopmost();
    surface_.ShowCursor(false);
    cursorHidden_ = true;
  }
  surface_.SetCaption(Cp1252ToUtf8(Project->Title));
}

void TfmStndAlneScr::AppIdle(bool& Done) {
  if (Closing || !idleInstalled_) {
    Done = true;
    return;
  }
  try {
    if (prepared_) Engine->Step();
    PaintFrame();
    Done = false;
    PaceFrame(time_, LastFrameTick);
  } catch (...) {
    // A failed frame is dropped; the scene goes on with the next one.
  }
}

void TfmStndAlneScr::PaintFrame() {
  const Bitmap32& output = prepared_ ? Engine->OutputBitmap() : noPicture_;
  const PixelView view = surface_.BeginPaint();
  if (StandAlone) {
    WindowBitmap.Stretch(output, view);
  } else if (mode_ == PlayMode::Host && fittedW_ > 0 && (view.Width != fittedW_ || view.Height != fittedH_)) {
    PaintRefitted(output, view);
  } else {
    int32_t x0 = 0, y0 = 0;
    // With Stretch on and Proportional off the picture already fills the screen.
    if (!Stretch || Proportional) {
      x0 = CentreOffset(view.Width, output.Width());
      y0 = CentreOffset(view.Height, output.Height());
    }
    PaintAt(output, x0, y0, view);
  }
  surface_.EndPaint();
}

// The X11 host resized its window after the scene was fitted to it: the picture
// as it was laid out on the fitted size, stretched to the window's new size.
void TfmStndAlneScr::PaintRefitted(const Bitmap32& output, const PixelView& view) {
  const int32_t x0 = Proportional ? CentreOffset(fittedW_, output.Width()) : 0;
  const int32_t y0 = Proportional ? CentreOffset(fittedH_, output.Height()) : 0;
  const auto scaleX = [&](int64_t v) { return int32_t(std::clamp<int64_t>(v * view.Width / fittedW_, 0, view.Width)); };
  const auto scaleY = [&](int64_t v) { return int32_t(std::clamp<int64_t>(v * view.Height / fittedH_, 0, view.Height)); };
  const int32_t left = scaleX(x0), right = scaleX(int64_t(x0) + output.Width());
  const int32_t top = scaleY(y0), bottom = scaleY(int64_t(y0) + output.Height());
  PaintAt(Bitmap32(), 0, 0, view);  // black; nothing is allocated for an empty bitmap
  if (right <= left || bottom <= top) return;
  const PixelView rect{view.Row(top) + left, view.Pitch, right - left, bottom - top};
  WindowBitmap.Stretch(output, rect);
}

void TfmStndAlneScr::FormMouseMove(int32_t X, int32_t Y) {
  if (mode_ != PlayMode::FullScreen || !idleInstalled_) return;
  if (Mouse.Move(X, Y)) closeWanted_ = true;
}

void TfmStndAlneScr::FormMouseDown() {
  if (mode_ == PlayMode::FullScreen && idleInstalled_) closeWanted_ = true;
}

void TfmStndAlneScr::FormKeyDown() {
  if (mode_ == PlayMode::FullScreen && idleInstalled_) closeWanted_ = true;
}

void TfmStndAlneScr::FormResize() {
  // The frame is scaled to the new client size from the next frame on; the
  // engine keeps its picture size.
  if (!StandAlone || !Engine) return;
  int32_t w = 0, h = 0;
  surface_.ClientSize(w, h);
  WindowBitmap.Prepare(Engine->Width, w);
}

void TfmStndAlneScr::CloseRequested() { closeWanted_ = true; }

void TfmStndAlneScr::Close() {
  if (closed_) return;
  closed_ = true;
  // A close is never refused on this platform.
  FormClose();
}

void TfmStndAlneScr::FormClose() {
  try {
    idleInstalled_ = false;
    if (Project) {
      const int32_t sounds = Project->SoundCount();
      for (int32_t i = 0; i < sounds; ++i) {
        const std::string file = Project->SoundSlots[size_t(i)].FileName();
        if (!file.empty()) ::unlink(file.c_str());
      }
    }
    if (!Package.ProjectFile.empty()) ::unlink(Package.ProjectFile.c_str());
    Closing = true;
    Engine.reset();  // the engine borrows from the project: it goes first
    prepared_ = false;
    Project.reset();
    if (cursorHidden_) {
      surface_.ShowCursor(true);
      cursorHidden_ = false;
    }
  } catch (...) {
    // Closing goes on regardless: the window ends in any case.
  }
  Closing = true;
}

void TfmStndAlneScr::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  WindowBitmap = NearestStretcher();
  if (Package.WorkingFolder.empty()) return;
  try {
    if (!MayRemoveWorkingFolder || MayRemoveWorkingFolder()) RemovePackageFiles(Package);
  } catch (...) {
    // Files someone else put there keep the folder; nothing else to do at the end.
  }
}

}  // namespace lumora
