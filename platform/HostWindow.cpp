// HostWindow over Xlib, with the shared-memory extension where the display is
// local (a 1080p picture then costs a copy instead of 8 MB through the socket).
#include "platform/HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace lumora {
namespace {

// Xlib reports protocol errors through one process-wide handler; the default one
// ends the process. A window of another program can vanish at any moment, so
// errors are recorded here and looked at after a round trip instead.
int g_lastXError = 0;

int RecordXError(Display*, XErrorEvent* event) {
  g_lastXError = event->error_code;
  return 0;
}

}  // namespace

struct HostWindow::State {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  bool alive = false;
  int32_t width = 0;
  int32_t height = 0;

  // The picture buffer: shared memory when the server can attach it.
  bool useShm = false;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  std::vector<uint32_t> plain;
  bool putPending = false;  // a shared-memory put the server may still be reading

  ~State() {
    FreeImage();
    if (gc) XFreeGC(display, gc);
    if (display) XCloseDisplay(display);
  }

  // A round trip; true when no error came back since the last check.
  bool SyncOk() {
    g_lastXError = 0;
    XSync(display, False);
    return g_lastXError == 0;
  }

  void FreeImage() {
    if (!image) return;
    if (useShm) {
      XShmDetach(display, &shm);
      XSync(display, False);
      shmdt(shm.shmaddr);
    }
    image->data = nullptr;  // the memory is ours, not Xlib's
    XDestroyImage(image);
    image = nullptr;
    plain.clear();
    putPending = false;
  }

  bool MakeShmImage(int32_t w, int32_t h) {
    image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &shm, unsigned(w), unsigned(h));
    if (!image) return false;
    if (image->bits_per_pixel != 32) {
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
    if (shm.shmid < 0) {
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    // Marked for removal at once: the segment goes when both sides detach, also
    // when this process dies.
    shmctl(shm.shmid, IPC_RMID, nullptr);
    if (shm.shmaddr == reinterpret_cast<char*>(-1)) {
      image->data = nullptr;
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    shm.readOnly = True;
    XShmAttach(display, &shm);
    if (!SyncOk()) {  // a remote display cannot attach
      shmdt(shm.shmaddr);
      image->data = nullptr;
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    return true;
  }

  void EnsureImage() {
    if (image && image->width == width && image->height == height) return;
    FreeImage();
    // A host may make its window far larger than any picture we accept.
    if (!BitmapSizeAllowed(width, height)) throw std::runtime_error("the host window is too large");
    if (useShm && MakeShmImage(width, height)) return;
    useShm = false;
    plain.assign(size_t(width) * size_t(height), 0);
    image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(plain.data()),
                         unsigned(width), unsigned(height), 32, width * 4);
    if (!image) throw std::runtime_error("cannot make a picture for the host window");
  }

  void Handle(const XEvent& event) {
    if (event.xany.window != window) return;
    if (event.type == DestroyNotify) {
      alive = false;
    } else if (event.type == ConfigureNotify) {
      width = std::max(1, event.xconfigure.width);
      height = std::max(1, event.xconfigure.height);
    }
  }

  bool Drain() {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      Handle(event);
    }
    return alive;
  }

  // Sleeps until the connection has input or timeoutMs passes (negative: none).
  void Sleep(int32_t timeoutMs) {
    if (XPending(display) > 0) return;
    pollfd pfd{ConnectionNumber(display), POLLIN, 0};
    poll(&pfd, 1, timeoutMs);
  }

  // Reads the window's attributes; false when the window does not exist.
  bool Attributes(XWindowAttributes& attributes) {
    g_lastXError = 0;
    const Status ok = XGetWindowAttributes(display, window, &attributes);
    return ok != 0 && g_lastXError == 0;
  }
};

HostWindow::HostWindow(uint64_t window) : s_(std::make_unique<State>()) {
  s_->display = XOpenDisplay(nullptr);
  if (!s_->display) throw std::runtime_error("no display available");
  XSetErrorHandler(RecordXError);
  s_->window = window != 0 ? Window(window) : DefaultRootWindow(s_->display);
  XWindowAttributes attributes;
  if (!s_->Attributes(attributes)) return;  // gone or never there: not alive
  // Structure events tell of size changes and of the window's end. Several
  // clients may select them on one window, so the host loses nothing.
  XSelectInput(s_->display, s_->window, StructureNotifyMask);
  if (!s_->SyncOk()) return;
  const Visual* v = attributes.visual;
  if ((attributes.depth != 24 && attributes.depth != 32) || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 ||
      v->blue_mask != 0xFF) {
    throw std::runtime_error("the host window is not a 24-bit true-colour window");
  }
  s_->visual = attributes.visual;
  s_->depth = attributes.depth;
  s_->width = std::max(1, attributes.width);
  s_->height = std::max(1, attributes.height);
  s_->gc = XCreateGC(s_->display, s_->window, 0, nullptr);
  s_->useShm = XShmQueryExtension(s_->display) == True;
  s_->alive = true;
}

HostWindow::~HostWindow() = default;

bool HostWindow::Alive() const { return s_->alive; }
int32_t HostWindow::Width() const { return s_->width; }
int32_t HostWindow::Height() const { return s_->height; }

bool HostWindow::Poll() { return s_->alive && s_->Drain(); }

bool HostWindow::Wait(int32_t timeoutMs) {
  if (!s_->alive) return false;
  s_->Sleep(timeoutMs);
  return s_->Drain();
}

bool HostWindow::WaitUntilViewable(const volatile std::sig_atomic_t* stop, int32_t timeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  while (s_->alive && !(stop && *stop)) {
    XWindowAttributes attributes;
    if (!s_->Attributes(attributes)) {
      s_->alive = false;
      break;
    }
    if (attributes.map_state == IsViewable) {
      s_->width = std::max(1, attributes.width);
      s_->height = std::max(1, attributes.height);
      return true;
    }
    int32_t slice = 250;  // the window's own map is an event; an ancestor's is not
    if (timeoutMs >= 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      if (spent.count() >= timeoutMs) return false;
      slice = int32_t(std::min<int64_t>(slice, timeoutMs - spent.count()));
    }
    s_->Sleep(slice);
    s_->Drain();
  }
  return false;
}

uint32_t* HostWindow::Lock(int32_t& pitch, int32_t& width, int32_t& height) {
  if (s_->putPending) {
    XSync(s_->display, False);  // the server has read the last picture
    s_->putPending = false;
  }
  s_->EnsureImage();
  pitch = s_->image->bytes_per_line / 4;
  width = s_->width;
  height = s_->height;
  return reinterpret_cast<uint32_t*>(s_->image->data);
}

void HostWindow::Present() {
  if (!s_->image || !s_->alive) return;
  if (s_->depth == 32) {
    // A window with an alpha channel would show our fourth byte as transparency;
    // only the colour is meant to reach the screen.
    const int32_t pitch = s_->image->bytes_per_line / 4;
    for (int32_t y = 0; y < s_->image->height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(s_->image->data) + int64_t(y) * pitch;
      for (int32_t x = 0; x < s_->image->width; ++x) row[x] |= 0xFF000000u;
    }
  }
  if (s_->useShm) {
    XShmPutImage(s_->display, s_->window, s_->gc, s_->image, 0, 0, 0, 0, unsigned(s_->image->width),
                 unsigned(s_->image->height), False);
    s_->putPending = true;
  } else {
    XPutImage(s_->display, s_->window, s_->gc, s_->image, 0, 0, 0, 0, unsigned(s_->image->width),
              unsigned(s_->image->height));
  }
  XFlush(s_->display);
}

void HostWindow::DrawStretched(const Bitmap32& src) {
  if (!s_->alive || src.Empty()) return;
  int32_t pitch = 0, w = 0, h = 0;
  uint32_t* pixels = Lock(pitch, w, h);
  NearestStretcher().Stretch(src, PixelView{pixels, pitch, w, h});
  Present();
  XSync(s_->display, False);  // drawn before the process ends
}

}  // namespace lumora
