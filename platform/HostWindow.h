// HostWindow: drawing into a window that belongs to another program, the
// screensaver host's preview window or the X11 host's window, over Xlib.
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>

#include "platform/Bitmap32.h"

namespace lumora {

class HostWindow {
 public:
  // Opens a connection to the display and watches the window's structure (size
  // and destruction); window 0 is the root window. Throws std::runtime_error
  // when there is no display.
  explicit HostWindow(uint64_t window);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Waits, asleep between the window's events, until the window is viewable.
  // False when the window is gone (or never existed), or when *stop turns
  // non-zero, or when it stays hidden for timeoutMs (negative: no bound).
  bool WaitUntilViewable(const volatile std::sig_atomic_t* stop, int32_t timeoutMs = -1);

  // Handles the window's pending events; false once the window is gone.
  bool Poll();
  // Waits up to timeoutMs for an event of the window, then handles them.
  bool Wait(int32_t timeoutMs);
  bool Alive() const;

  // The window's current size, followed through its events.
  int32_t Width() const;
  int32_t Height() const;

  // The pixels of the next picture, the window's current size; blue in the
  // lowest byte, the fourth byte unused; pitch in pixels. Valid until Present.
  uint32_t* Lock(int32_t& pitch, int32_t& width, int32_t& height);
  // Puts the locked pixels into the window.
  void Present();

  // One still picture: stretch (nearest neighbour) src over the whole window.
  void DrawStretched(const Bitmap32& src);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace lumora
