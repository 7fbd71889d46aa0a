// A small X client for the end-to-end tests, and the maker of their pictures.
//
//   xtool host W H [--map-after MS]   make a window (grey 0x404040), print its id,
//                                     map it (at once or after MS), keep it until
//                                     the process is ended
//   xtool shot OUT.png [WINDOW]       the root window's (or WINDOW's) pixels as PNG
//   xtool resize WINDOW W H           resize a window
//   xtool close WINDOW                ask a window to close, as a window manager's
//                                     close button does (WM_DELETE_WINDOW)
//   xtool cursor                      print "hidden" when the pointer's cursor has
//                                     no visible pixel, else "shown"
//   xtool intern NAME                 make an atom exist (as a window manager would
//                                     make _MOTIF_WM_HINTS, through which windows
//                                     then ask for their border or none)
//   xtool check SHOT.png X Y RRGGBB   exit 1 unless pixel (X, Y) has that colour,
//                                     within 48 per channel (the pictures pass
//                                     through JPEG on their way into a package)
//   xtool count SHOT.png X Y W H RRGGBB  print how many pixels of the rectangle
//                                     differ from that colour (same tolerance)
//   xtool picture OUT.png W H         the test scene's picture: four quadrants,
//                                     red, green / blue, white
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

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
  XSync(d, False);  // the window exists before anyone hears of it
  std::printf("%lu\n", win);
  std::fflush(stdout);
  if (mapAfterMs > 0) usleep(useconds_t(mapAfterMs) * 1000);
  XMapWindow(d, win);
  XSync(d, False);
  // Until a signal ends the process.
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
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
      b.At(x, y) = !bottom ? (right ? 0x00FF00 : 0xFF0000) : (right ? 0xFFFFFF : 0x0000FF);
    }
  }
  lumora::WritePng(out, b);
  return 0;
}

int Close(Window win) {
  Display* d = Open();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = win;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, win, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

int CursorState() {
  Display* d = Open();
  int eventBase = 0, errorBase = 0;
  if (!XFixesQueryExtension(d, &eventBase, &errorBase)) throw std::runtime_error("no XFIXES extension");
  XFixesCursorImage* image = XFixesGetCursorImage(d);
  if (!image) throw std::runtime_error("cannot read the cursor");
  bool visible = false;
  for (size_t i = 0; i < size_t(image->width) * image->height; ++i) visible |= (image->pixels[i] >> 24) != 0;
  std::printf("%s\n", visible ? "shown" : "hidden");
  XFree(image);
  XCloseDisplay(d);
  return 0;
}

int Intern(const char* name) {
  Display* d = Open();
  XInternAtom(d, name, False);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

bool Near(uint32_t got, uint32_t expected) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = int((got >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
    if (a - e > 48 || e - a > 48) return false;
  }
  return true;
}

int Check(const char* shot, int x, int y, uint32_t expected) {
  const Bitmap32 b = lumora::ReadPng(shot);
  if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) {
    std::fprintf(stderr, "xtool: (%d, %d) is outside %s\n", x, y, shot);
    return 1;
  }
  const uint32_t got = b.At(x, y) & 0xFFFFFF;
  if (Near(got, expected)) return 0;
  std::fprintf(stderr, "xtool: %s (%d, %d) is %06X, expected %06X\n", shot, x, y, got, expected);
  return 1;
}

int Count(const char* shot, int x0, int y0, int w, int h, uint32_t colour) {
  const Bitmap32 b = lumora::ReadPng(shot);
  if (x0 < 0 || y0 < 0 || w < 0 || h < 0 || x0 + w > b.Width() || y0 + h > b.Height()) {
    std::fprintf(stderr, "xtool: the rectangle is outside %s\n", shot);
    return 1;
  }
  int differing = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) differing += Near(b.At(x, y) & 0xFFFFFF, colour) ? 0 : 1;
  std::printf("%d\n", differing);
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
    if (cmd == "close" && argc >= 3) return Close(Window(std::strtoul(argv[2], nullptr, 0)));
    if (cmd == "check" && argc >= 6)
      return Check(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), uint32_t(std::strtoul(argv[5], nullptr, 16)));
    if (cmd == "intern" && argc >= 3) return Intern(argv[2]);
    if (cmd == "cursor") return CursorState();
    if (cmd == "count" && argc >= 8)
      return Count(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                   uint32_t(std::strtoul(argv[7], nullptr, 16)));
    std::fprintf(stderr, "usage: xtool host|shot|resize|close|check|count|picture ...\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "xtool: %s\n", e.what());
    return 1;
  }
}
