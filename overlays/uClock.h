// TClock: the analogue clock drawn over a corner of the frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/Bitmap32.h"
#include "platform/Seams.h"

struct _cairo;
struct _cairo_surface;

namespace lumora {

struct TPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const TPoint&) const = default;
};

class TClock {
 public:
  // Where the hands point for a time: angles in degrees clockwise from 12 o'clock,
  // end points in bitmap coordinates.
  struct HandGeometry {
    double SecondAngle = 0, MinuteAngle = 0, HourAngle = 0;
    int32_t LongLength = 0;  // minute and second hands
    int32_t HourLength = 0;
    TPoint Second, Minute, Hour;
  };

  TClock() { SetSize(100, 100); }

  // Sizes Bitmap (negative sizes read as 0) and computes the tick points; the
  // drawing surface over Bitmap is made here, once, not per frame.
  void SetSize(int32_t w, int32_t h);
  // Top-left corner of the clock on a picture of pw x ph, 10 pixels from its
  // edges; a Corner outside 0..3 counts as 1, the top right.
  TPoint CornerPosition(int32_t pw, int32_t ph) const;
  // Copies the frame's region under the clock into Bitmap; whatever of that
  // region lies outside the frame becomes black.
  void CaptureBackground(const Bitmap32& frame, int32_t x, int32_t y);
  // Draws dial and hands for the given time onto the captured background.
  Bitmap32& Render(const ClockTime& now);
  HandGeometry Hands(const ClockTime& now) const;

  // The radii SetSize used: the ticks' outer ends, the inner ends of the minute
  // ticks and of the hour ticks.
  int32_t OuterRadius = 0;
  int32_t MinuteTickRadius = 0;
  int32_t HourTickRadius = 0;

  Bitmap32 Bitmap;
  std::array<TPoint, 61> OuterPoints{};  // entries 1..60 are used
  std::array<TPoint, 61> InnerPoints{};
  int32_t Alpha = 255;
  int32_t Colour = 0xFFFFFF;
  uint8_t Corner = 0;
  int32_t Height = 0;
  int32_t Width = 0;

 private:
  struct SurfaceFree {
    void operator()(_cairo_surface* s) const;
  };
  struct ContextFree {
    void operator()(_cairo* c) const;
  };
  struct Bar {
    int32_t x1, y1, x2, y2, w;
  };
  void MakeSurface();
  void PlanDial();
  void DrawDial();
  void DrawHands(const ClockTime& now);
  void FillHalves(const Bar* bars, size_t count, bool second, uint32_t argb);
  void DrawBar(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, uint32_t argb);
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb);
  void DrawCap(int32_t cx, int32_t cy);

  // Cairo's view of Bitmap's memory, valid while Bitmap keeps its buffer.
  std::unique_ptr<_cairo_surface, SurfaceFree> surface_;
  std::unique_ptr<_cairo, ContextFree> cairo_;
  const uint32_t* surfacePixels_ = nullptr;
  bool cairoDrawing_ = false;  // cairo has drawn since the last direct pixel write
  // The hour ticks' bars and their shadows, and whether the ticks lie far enough
  // apart to be filled together (see PlanDial).
  std::array<Bar, 12> hourShadows_{}, hourTicks_{};
  bool dialTogether_ = false;
};

}  // namespace lumora
