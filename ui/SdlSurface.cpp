// The play window on SDL2, and the X11 host's window as a play surface.
//
// Presenting a frame: a streaming texture through SDL's renderer when the
// renderer runs on a real GPU; otherwise the window surface over X11 shared
// memory. SDL's default path on a machine without a GPU is software OpenGL,
// which costs 12-17 ms per 1080p frame against about 2 ms for the shared-memory
// path, so software GL is never taken by accident. LUMORA_PRESENT=texture or
// =surface forces a path, for measuring both.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/HostWindow.h"
#include "ui/FStndAlneScr.h"

namespace lumora {
namespace {

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// SDL's video subsystem for as long as a window lives.
class VideoInit {
 public:
  VideoInit() {
    // Signals are the program's own: they end the run through the window's close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Asked first, so that no library prints its own complaint.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) throw std::runtime_error("no display available");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      throw std::runtime_error(std::string("no display available (") + SDL_GetError() + ")");
    }
    // Without a display SDL falls back to drivers that draw nowhere.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      throw std::runtime_error("no display available");
    }
  }
  ~VideoInit() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  VideoInit(const VideoInit&) = delete;
  VideoInit& operator=(const VideoInit&) = delete;
};

bool IsSoftwareGlName(const char* name) {
  if (!name) return true;
  for (const char* soft : {"llvmpipe", "softpipe", "Software", "software", "swrast", "SWR"}) {
    if (std::strstr(name, soft)) return true;
  }
  return false;
}

// True when renderer draws on a GPU: SDL calls a Mesa software rasteriser
// "accelerated" too, so an OpenGL renderer's own name is asked as well.
bool OnRealGpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (!(info.flags & SDL_RENDERER_ACCELERATED) || (info.flags & SDL_RENDERER_SOFTWARE)) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return true;
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  return !IsSoftwareGlName(reinterpret_cast<const char*>(getString(kGlRenderer)));
}

// Whether SDL's renderer runs on a real GPU here, asked of a small hidden window
// so that the play window never becomes an OpenGL window for nothing.
bool GpuRendererAvailable() {
  WindowPtr probe(SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN));
  if (!probe) return false;
  RendererPtr renderer(SDL_CreateRenderer(probe.get(), -1, SDL_RENDERER_ACCELERATED));
  return renderer && OnRealGpu(renderer.get());
}

bool IsXrgb(const SDL_PixelFormat* f) {
  return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

class SdlSurface final : public PlaySurface {
 public:
  explicit SdlSurface(bool standAlone) : standAlone_(standAlone) {
    const char* force = std::getenv("LUMORA_PRESENT");
    const std::string forced = force ? force : "";
    const bool useRenderer = forced == "texture" || (forced != "surface" && GpuRendererAvailable());
    if (!useRenderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (standAlone) {
      flags |= SDL_WINDOW_RESIZABLE;
    } else {
      flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    }
    // The design size, centred on the screen; FormShow sizes it.
    window_.reset(SDL_CreateWindow("fmStndAlneScr", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 696, 480, flags));
    if (!window_) throw std::runtime_error(std::string("cannot create the window (") + SDL_GetError() + ")");
    if (useRenderer) {
      renderer_.reset(SDL_CreateRenderer(window_.get(), -1, forced == "texture" ? 0 : SDL_RENDERER_ACCELERATED));
      if (!renderer_) throw std::runtime_error(std::string("cannot create the renderer (") + SDL_GetError() + ")");
    }
  }

  void ClientSize(int32_t& w, int32_t& h) override {
    int iw = 0, ih = 0;
    SDL_GetWindowSize(window_.get(), &iw, &ih);
    w = iw;
    h = ih;
  }

  void ScreenSize(int32_t& w, int32_t& h) override {
    SDL_Rect r{0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &r);  // the primary screen
    w = r.w;
    h = r.h;
  }

  void SetBounds(int32_t x, int32_t y, int32_t w, int32_t h) override {
    SDL_SetWindowSize(window_.get(), w, h);
    SDL_SetWindowPosition(window_.get(), x, y);
  }

  void SetCaption(const std::string& utf8) override { SDL_SetWindowTitle(window_.get(), utf8.c_str()); }

  void MakeTopmost() override {
    SDL_RaiseWindow(window_.get());
    SDL_SetWindowInputFocus(window_.get());
  }

  void ShowCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

  void Show() override {
    if (!standAlone_) {
      // Desktop full screen asks the window manager to drop its panels too; without
      // one the window keeps the bounds it was given, which cover the screen.
      SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SDL_ShowWindow(window_.get());
  }

  PixelView BeginPaint() override {
    int32_t w = 0, h = 0;
    ClientSize(w, h);
    PixelView view;
    view.Width = w;
    view.Height = h;
    if (renderer_) {
      if (!texture_ || w != textureW_ || h != textureH_) {
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                         std::max(1, w), std::max(1, h)));
        if (!texture_) throw std::runtime_error(SDL_GetError());
        textureW_ = w;
        textureH_ = h;
      }
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) throw std::runtime_error(SDL_GetError());
      view.Pixels = static_cast<uint32_t*>(pixels);
      view.Pitch = pitch / 4;
      return view;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) throw std::runtime_error(SDL_GetError());
    view.Width = surface->w;
    view.Height = surface->h;
    if (IsXrgb(surface->format)) {
      if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
      view.Pixels = static_cast<uint32_t*>(surface->pixels);
      view.Pitch = surface->pitch / 4;
      return view;
    }
    // A window of another pixel layout: paint into a copy, converted on present.
    if (!shadow_ || shadow_->w != surface->w || shadow_->h != surface->h) {
      shadow_.reset(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888));
      if (!shadow_) throw std::runtime_error(SDL_GetError());
    }
    view.Pixels = static_cast<uint32_t*>(shadow_->pixels);
    view.Pitch = shadow_->pitch / 4;
    return view;
  }

  void EndPaint() override {
    if (renderer_) {
      SDL_UnlockTexture(texture_.get());
      SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
      SDL_RenderPresent(renderer_.get());
      return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) return;
    if (IsXrgb(surface->format)) {
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else if (shadow_) {
      SDL_BlitSurface(shadow_.get(), nullptr, surface, nullptr);
    }
    SDL_UpdateWindowSurface(window_.get());
  }

  bool Pump(PlayEvents& sink, int32_t timeoutMs) override {
    bool any = false;
    SDL_Event event;
    if (timeoutMs > 0 && SDL_WaitEventTimeout(&event, timeoutMs)) {
      Handle(event, sink);
      any = true;
    }
    while (SDL_PollEvent(&event)) {
      Handle(event, sink);
      any = true;
    }
    return any;
  }

 private:
  void Handle(const SDL_Event& event, PlayEvents& sink) {
    switch (event.type) {
      case SDL_MOUSEMOTION:
        sink.FormMouseMove(event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
        sink.FormMouseDown();
        break;
      case SDL_KEYDOWN:
        sink.FormKeyDown();
        break;
      case SDL_QUIT:
        sink.CloseRequested();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) sink.FormResize();
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) sink.CloseRequested();
        break;
      default:
        break;
    }
  }

  VideoInit video_;  // first in, last out
  bool standAlone_;
  WindowPtr window_;
  RendererPtr renderer_;
  TexturePtr texture_;
  int32_t textureW_ = 0;
  int32_t textureH_ = 0;
  SurfacePtr shadow_;
};

// The X11 host's window: it owns the input; the play window follows its size.
class HostSurface final : public PlaySurface {
 public:
  explicit HostSurface(HostWindow& host) : host_(host) {}
  void ClientSize(int32_t& w, int32_t& h) override {
    w = host_.Width();
    h = host_.Height();
  }
  void ScreenSize(int32_t& w, int32_t& h) override { ClientSize(w, h); }
  void SetBounds(int32_t, int32_t, int32_t, int32_t) override {}
  void SetCaption(const std::string&) override {}
  void MakeTopmost() override {}
  void ShowCursor(bool) override {}
  void Show() override {}
  PixelView BeginPaint() override {
    PixelView view;
    view.Pixels = host_.Lock(view.Pitch, view.Width, view.Height);
    return view;
  }
  void EndPaint() override { host_.Present(); }
  bool Pump(PlayEvents& sink, int32_t timeoutMs) override {
    const int32_t w = host_.Width(), h = host_.Height();
    const bool alive = timeoutMs > 0 ? host_.Wait(timeoutMs) : host_.Poll();
    if (!alive) sink.CloseRequested();
    if (host_.Width() != w || host_.Height() != h) sink.FormResize();
    return true;  // no user input here: a failed frame is retried after the wait
  }

 private:
  HostWindow& host_;
};

}  // namespace

std::unique_ptr<PlaySurface> MakeSdlSurface(bool standAlone) { return std::make_unique<SdlSurface>(standAlone); }

std::unique_ptr<PlaySurface> MakeHostSurface(HostWindow& host) { return std::make_unique<HostSurface>(host); }

}  // namespace lumora
