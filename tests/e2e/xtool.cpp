// A small X client for the end-to-end tests, and the maker of their pictures.
//
//   xtool host W H [--map-after MS]   make a window (grey 0x404040), print its id,
//                                     map it (at once or after MS), keep it until
//                                     stdin closes or the process is ended
//   xtool shot OUT.png [WINDOW]       the root window's (or WINDOW's) pixels as PNG
//   xtool resize WINDOW W H           resize a window
//   xtool picture OUT.png W H         the test scene's picture: four quadrants
//                                     red, green, blue, white, one-pixel yellow frame
//   xtool areamap OUT.png W H         an area map with area 0 in the lower half
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "package/uCommonConst.h"
#include "platform/Bitmap32.h"
#include "platform/Png.h"

using lumora::Bitmap32;

namespace {

Display* Open() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) throw std::runtime_error("no display");
  return d;
}

int Host(int w, int h, int mapAfterMs) {
  Display* d = Open();
  const int screen = DefaultScreen(d);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x404040;
  attributes.override_redirect = False;
  const Window win = XCreateWindow(d, RootWindow(d, screen), 10, 10, unsigned(w), unsigned(h), 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWBackPixel, &attributes);
  std::printf("%lu\n", win);
  std::fflush(stdout);
  if (mapAfterMs > 0) usleep(useconds_t(mapAfterMs) * 1000);
  XMapWindow(d, win);
  XSync(d, False);
  // Until stdin closes (the test's end) or a signal ends the process.
  pollfd fds[2] = {{0, POLLIN, 0}, {ConnectionNumber(d), POLLIN, 0}};
  for (;;) {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
    }
    if (poll(fds, 2, -1) < 0) break;
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buffer[64];
      if (read(0, buffer, sizeof buffer) <= 0) break;
    }
  }
  XCloseDisplay(d);
  return 0;
}

int Shot(const char* out, Window win) {
  Display* d = Open();
  if (win == 0) win = DefaultRootWindow(d);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, win, &a)) throw std::runtime_error("no such window");
  XImage* image = XGetImage(d, win, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("cannot read the window");
  Bitmap32 bitmap(a.width, a.height);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) bitmap.At(x, y) = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
  }
  XDestroyImage(image);
  lumora::WritePng(out, bitmap);
  XCloseDisplay(d);
  return 0;
}

int Resize(Window win, int w, int h) {
  Display* d = Open();
  XResizeWindow(d, win, unsigned(w), unsigned(h));
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

int Picture(const char* out, int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      uint32_t c = !bottom ? (right ? 0x00FF00 : 0xFF0000) : (right ? 0xFFFFFF : 0x0000FF);
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) c = 0xFFFF00;
      b.At(x, y) = c;
    }
  }
  lumora::WritePng(out, b);
  return 0;
}

int AreaMap(const char* out, int w, int h) {
  Bitmap32 b(w, h);
  for (int y = h / 2; y < h; ++y) {
    for (int x = 0; x < w; ++x) b.At(x, y) = lumora::AreaToColour(1);
  }
  lumora::WritePng(out, b);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "host" && argc >= 4) {
      const int after = (argc >= 6 && std::strcmp(argv[4], "--map-after") == 0) ? std::atoi(argv[5]) : 0;
      return Host(std::atoi(argv[2]), std::atoi(argv[3]), after);
    }
    if (cmd == "shot" && argc >= 3) return Shot(argv[2], argc >= 4 ? Window(std::strtoul(argv[3], nullptr, 0)) : 0);
    if (cmd == "resize" && argc >= 5)
      return Resize(Window(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]), std::atoi(argv[4]));
    if (cmd == "picture" && argc >= 5) return Picture(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (cmd == "areamap" && argc >= 5) return AreaMap(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr, "usage: xtool host|shot|resize|picture|areamap ...\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "xtool: %s\n", e.what());
    return 1;
  }
}
