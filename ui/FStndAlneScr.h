// TfmStndAlneScr: the window in which a scene plays - full screen, as an
// ordinary window (an ".EXE" executable), or inside the X11 host's window - with
// its set-up, its frame loop, its exit rules and its clean-up.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/uAnimEngine.h"
#include "package/PackageFolder.h"
#include "package/uQVProject.h"
#include "platform/Bitmap32.h"
#include "platform/Seams.h"
#include "ui/PlayRules.h"

namespace lumora {

class HostWindow;

enum class PlayMode {
  FullScreen,  // covers the screen, ends on input
  StandAlone,  // an ordinary window of the picture's size
  Host,        // inside a window of the X11 screensaver host, which owns the input
};

// Input and window events as the play window receives them.
class PlayEvents {
 public:
  virtual void FormMouseMove(int32_t X, int32_t Y) = 0;
  virtual void FormMouseDown() = 0;
  virtual void FormKeyDown() = 0;
  virtual void FormResize() = 0;
  virtual void CloseRequested() = 0;

 protected:
  ~PlayEvents() = default;
};

// Where the frames go and the events come from: an SDL window or a host window.
class PlaySurface {
 public:
  virtual ~PlaySurface() = default;
  virtual void ClientSize(int32_t& w, int32_t& h) = 0;
  virtual void ScreenSize(int32_t& w, int32_t& h) = 0;
  // Client area of w x h with its top-left corner at (x, y) of the screen.
  virtual void SetBounds(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  virtual void SetCaption(const std::string& utf8) = 0;
  // Full screen only: on top of everything, cursor hidden.
  virtual void MakeTopmost() = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual void Show() = 0;
  // Client-sized pixels to paint every pixel of, then presented by EndPaint.
  virtual PixelView BeginPaint() = 0;
  virtual void EndPaint() = 0;
  // Hands pending events to sink; when timeoutMs > 0 waits up to that long for
  // one first. True when an event came.
  virtual bool Pump(PlayEvents& sink, int32_t timeoutMs) = 0;
};

// An SDL window for full-screen and stand-alone play. Initialises SDL's video;
// throws std::runtime_error when there is no display.
std::unique_ptr<PlaySurface> MakeSdlSurface(bool standAlone);
// The X11 host's window.
std::unique_ptr<PlaySurface> MakeHostSurface(HostWindow& host);

// True when the extension of exePath, upper-cased, is ".EXE".
bool IsStandAloneExe(const std::string& exePath);

class TfmStndAlneScr final : private PlayEvents {
 public:
  // stop: a flag that a signal handler sets; the loop then closes the window.
  TfmStndAlneScr(std::string exePath, PlayMode mode, PlaySurface& surface, const volatile std::sig_atomic_t* stop);
  ~TfmStndAlneScr();
  TfmStndAlneScr(const TfmStndAlneScr&) = delete;
  TfmStndAlneScr& operator=(const TfmStndAlneScr&) = delete;

  // Start, then Loop.
  void Run();
  // FormCreate and FormShow. An error of FormShow propagates after the clean-up
  // (FormClose and FormDestroy) has run.
  void Start();
  // The frame loop until the window closes, then FormClose and FormDestroy.
  void Loop();
  // Asked before the working folder is removed; false keeps it (the X11 host's
  // processes share it, and the last one to end removes it).
  std::function<bool()> MayRemoveWorkingFolder;

  void FormCreate();
  void FormShow();
  void AppIdle(bool& Done);
  void PaintFrame();
  void FormClose();
  void FormDestroy();

  bool StandAlone = false;
  bool Stretch = true;
  bool Proportional = false;
  bool Sound = true;
  bool Music = false;
  bool ShowClock = false;
  uint8_t ClockPos = 1;
  std::unique_ptr<TAnimEngine> Engine;
  std::unique_ptr<TProject> Project;
  UnpackedPackage Package;  // WorkingFolder, PackageFiles, ProjectFile, music and volumes
  // The scaling of PaintFrame in stand-alone mode (and in a resized X11 host
  // window). It stretches the frame straight into the window's pixels, which
  // saves a copy of the whole window per frame.
  NearestStretcher WindowBitmap;
  MouseExitRule Mouse;
  uint32_t LastFrameTick = 0;
  bool Closing = false;

 private:
  void FormMouseMove(int32_t X, int32_t Y) override;
  void FormMouseDown() override;
  void FormKeyDown() override;
  void FormResize() override;
  void CloseRequested() override;
  void Close();
  void PaintRefitted(const Bitmap32& output, const PixelView& view);

  std::string exePath_;
  PlayMode mode_;
  PlaySurface& surface_;
  const volatile std::sig_atomic_t* stop_;
  SteadyTimeSource time_;
  RandomSource random_;
  LocalWallClock wallClock_;
  Bitmap32 noPicture_;  // the frame of a run without a scene
  int32_t fittedW_ = 0;  // the client size the scene was fitted to (Stretch on)
  int32_t fittedH_ = 0;
  bool prepared_ = false;
  bool idleInstalled_ = false;
  bool closeWanted_ = false;
  bool closed_ = false;
  bool destroyed_ = false;
  bool cursorHidden_ = false;
};

}  // namespace lumora
