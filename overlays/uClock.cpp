// TClock: an analogue clock with soft shadows, drawn on a copy of the frame's
// corner. Bars are anti-aliased quadrilateral fills through cairo, over the
// Bitmap's own memory as RGB24 (the fourth byte is not used); thin lines use the
// program's own anti-aliased line; the centre cap is plotted directly.
#include "overlays/uClock.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>

#include "platform/Draw.h"
#include "platform/Round.h"

namespace lumora {
namespace {

constexpr uint32_t kShadowTicks = 100u << 24;  // black, alpha 100
constexpr uint32_t kShadowLong = 80u << 24;    // black, alpha 80
constexpr uint32_t kCapOutline = 0x707070;

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// The end of a radius of length r at angle a (degrees clockwise from 12 o'clock).
TPoint PointAt(int32_t cx, int32_t cy, double degrees, int32_t r) {
  const double a = Radians(degrees);
  return {cx + static_cast<int32_t>(Round(std::sin(a) * r)), cy - static_cast<int32_t>(Round(std::cos(a) * r))};
}

// Distance between the segments ab and cd.
double SegmentDistance(TPoint a, TPoint b, TPoint c, TPoint d) {
  const auto cross = [](TPoint o, TPoint p, TPoint q) {
    return int64_t(p.x - o.x) * (q.y - o.y) - int64_t(p.y - o.y) * (q.x - o.x);
  };
  const int64_t d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
  const auto toSegment = [](TPoint p, TPoint s, TPoint e) {
    const double ex = e.x - s.x, ey = e.y - s.y, px = p.x - s.x, py = p.y - s.y;
    const double len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? std::clamp((px * ex + py * ey) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * ex, py - t * ey);
  };
  return std::min({toSegment(a, c, d), toSegment(b, c, d), toSegment(c, a, b), toSegment(d, a, b)});
}

// The centre cap, 8 x 8 pixels from (cx - 4, cy - 4): 'o' is the grey outline,
// '#' the fill. A pixel belongs to the circle when its centre lies within 4 of the
// box's centre; the outline is every circle pixel with a neighbour outside.
constexpr const char* kCap[8] = {
    "..oooo..",  //
    ".o####o.",  //
    "o######o",  //
    "o######o",  //
    "o######o",  //
    "o######o",  //
    ".o####o.",  //
    "..oooo..",  //
};

}  // namespace

void TClock::SurfaceFree::operator()(_cairo_surface* s) const { cairo_surface_destroy(s); }
void TClock::ContextFree::operator()(_cairo* c) const { cairo_destroy(c); }

void TClock::SetSize(int32_t w, int32_t h) {
  Bitmap.SetSize(w, h);  // throws before anything changes when the size is refused
  Width = Bitmap.Width();
  Height = Bitmap.Height();
  MakeSurface();

  const int32_t cx = Width / 2, cy = Height / 2;
  OuterRadius = cy - 10;
  MinuteTickRadius = static_cast<int32_t>(Round(OuterRadius * 19 / 20.0));
  HourTickRadius = static_cast<int32_t>(Round(OuterRadius * 8.5 / 10));
  for (int32_t i = 1; i <= 60; ++i) {
    OuterPoints[i] = PointAt(cx, cy, 6.0 * i, OuterRadius);
    InnerPoints[i] = PointAt(cx, cy, 6.0 * i, i % 5 == 0 ? HourTickRadius : MinuteTickRadius);
  }
  PlanDial();
}

// Each fill through cairo has a fixed cost far above that of its few pixels. When
// no pixel can be touched by two different ticks, the order of drawing between
// ticks cannot show, so the 12 hour bars are filled together, one fill for each
// half of all shadows and then of all ticks, with each pixel still blended in
// its own tick's order; the minute lines follow. A pixel a bar or line touches
// has its centre within 1 + sqrt(1/2) of the segment (half-width 1 plus half a
// pixel's diagonal), so ticks whose segments, shadows included, lie more than
// twice that apart share no pixel.
void TClock::PlanDial() {
  for (size_t k = 0; k < 12; ++k) {
    const TPoint o = OuterPoints[5 * (k + 1)], in = InnerPoints[5 * (k + 1)];
    hourShadows_[k] = {o.x + 1, o.y + 1, in.x + 1, in.y + 1, 1};
    hourTicks_[k] = {o.x, o.y, in.x, in.y, 1};
  }
  const double apart = 2 * (1 + std::sqrt(0.5));
  dialTogether_ = true;
  for (int32_t i = 1; i <= 60 && dialTogether_; ++i)
    for (int32_t j = i + 1; j <= 60 && dialTogether_; ++j) {
      const TPoint oi = OuterPoints[i], ii = InnerPoints[i], oj = OuterPoints[j], ij = InnerPoints[j];
      const TPoint si[2][2] = {{oi, ii}, {{oi.x + 1, oi.y + 1}, {ii.x + 1, ii.y + 1}}};
      const TPoint sj[2][2] = {{oj, ij}, {{oj.x + 1, oj.y + 1}, {ij.x + 1, ij.y + 1}}};
      for (const auto& a : si)
        for (const auto& b : sj)
          if (SegmentDistance(a[0], a[1], b[0], b[1]) <= apart) dialTogether_ = false;
    }
}

void TClock::MakeSurface() {
  cairo_.reset();
  surface_.reset();
  surfacePixels_ = nullptr;
  if (Bitmap.Empty()) return;
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  // Bitmap rows have no padding; cairo's RGB24 rows of w pixels are w * 4 bytes.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
  if (stride != w * 4) throw std::runtime_error("clock: unexpected row stride for a " + std::to_string(w) + " pixel clock");
  surface_.reset(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(Bitmap.Data()),
                                                     CAIRO_FORMAT_RGB24, w, h, stride));
  if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("clock: cannot make the drawing surface: ") +
                             cairo_status_to_string(cairo_surface_status(surface_.get())));
  cairo_.reset(cairo_create(surface_.get()));
  if (cairo_status(cairo_.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("clock: cannot draw: ") + cairo_status_to_string(cairo_status(cairo_.get())));
  // Whole coordinates are pixel centres, as for the thin lines.
  cairo_translate(cairo_.get(), 0.5, 0.5);
  // Cairo's 4 x 4 sampling: coverage of a pixel then depends only on the edges
  // that cross it, so the grouped hour bars come out exactly as single fills
  // would (with its finer default sampling they differ by a few levels).
  cairo_set_antialias(cairo_.get(), CAIRO_ANTIALIAS_FAST);
  cairo_set_fill_rule(cairo_.get(), CAIRO_FILL_RULE_WINDING);
  surfacePixels_ = Bitmap.Data();
}

TPoint TClock::CornerPosition(int32_t pw, int32_t ph) const {
  switch (Corner) {
    case 0: return {10, 10};
    case 2: return {10, ph - Height - 10};
    case 3: return {pw - Width - 10, ph - Height - 10};
    default: return {pw - Width - 10, 10};  // 1, and the settings' default for anything else
  }
}

void TClock::CaptureBackground(const Bitmap32& frame, int32_t x, int32_t y) {
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  // The part of the clock's square that lies on the frame, in frame coordinates.
  const int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
  const int64_t x1 = std::min<int64_t>(frame.Width(), int64_t(x) + w);
  const int64_t y1 = std::min<int64_t>(frame.Height(), int64_t(y) + h);
  if (x0 >= x1 || y0 >= y1) {
    Bitmap.Clear(0);
    return;
  }
  for (int32_t row = 0; row < h; ++row) {
    uint32_t* dst = Bitmap.Row(row);
    const int64_t fy = int64_t(y) + row;
    if (fy < y0 || fy >= y1) {
      std::fill(dst, dst + w, 0u);
      continue;
    }
    const int32_t left = static_cast<int32_t>(x0 - x), right = static_cast<int32_t>(x1 - x);
    std::fill(dst, dst + left, 0u);
    std::memcpy(dst + left, frame.Row(static_cast<int32_t>(fy)) + x0, size_t(right - left) * sizeof(uint32_t));
    std::fill(dst + right, dst + w, 0u);
  }
}

TClock::HandGeometry TClock::Hands(const ClockTime& now) const {
  HandGeometry g;
  const int32_t cx = Bitmap.Width() / 2, cy = Bitmap.Height() / 2;
  g.LongLength = static_cast<int32_t>(Round(cy * 8 / 10.0));
  g.HourLength = static_cast<int32_t>(Round(cy * 5 / 10.0));
  int32_t h = now.hour % 12;  // on the 12-hour clock, 1..12
  if (h <= 0) h += 12;
  g.SecondAngle = 6.0 * now.second;
  g.MinuteAngle = 6.0 * now.minute;
  g.HourAngle = 30.0 * h + now.minute / 2.0;  // the hour hand moves half a degree a minute
  g.Second = PointAt(cx, cy, g.SecondAngle, g.LongLength);
  g.Minute = PointAt(cx, cy, g.MinuteAngle, g.LongLength);
  g.Hour = PointAt(cx, cy, g.HourAngle, g.HourLength);
  return g;
}

Bitmap32& TClock::Render(const ClockTime& now) {
  if (Bitmap.Empty()) return Bitmap;
  // Someone resized Bitmap behind SetSize's back: cairo's view must follow it.
  if (surfacePixels_ != Bitmap.Data() || cairo_image_surface_get_width(surface_.get()) != Bitmap.Width() ||
      cairo_image_surface_get_height(surface_.get()) != Bitmap.Height())
    MakeSurface();
  cairoDrawing_ = false;  // the background was just written directly
  DrawDial();
  DrawHands(now);
  return Bitmap;
}

void TClock::DrawDial() {
  const uint32_t tick = uint32_t(Alpha & 0xFF) << 24 | (uint32_t(Colour) & 0xFFFFFF);
  if (dialTogether_) {
    FillHalves(hourShadows_.data(), hourShadows_.size(), false, kShadowTicks);
    FillHalves(hourShadows_.data(), hourShadows_.size(), true, kShadowTicks);
    FillHalves(hourTicks_.data(), hourTicks_.size(), false, tick);
    FillHalves(hourTicks_.data(), hourTicks_.size(), true, tick);
  }
  for (int32_t i = 1; i <= 60; ++i) {
    const TPoint o = OuterPoints[i], in = InnerPoints[i];
    if (i % 5 == 0) {
      if (dialTogether_) continue;
      DrawBar(o.x + 1, o.y + 1, in.x + 1, in.y + 1, 1, kShadowTicks);
      DrawBar(o.x, o.y, in.x, in.y, 1, tick);
    } else {
      DrawLine(o.x + 1, o.y + 1, in.x + 1, in.y + 1, kShadowTicks);
      DrawLine(o.x, o.y, in.x, in.y, tick);
    }
  }
}

void TClock::DrawHands(const ClockTime& now) {
  const uint32_t hand = uint32_t(Alpha & 0xFF) << 24 | (uint32_t(Colour) & 0xFFFFFF);
  const int32_t cx = Bitmap.Width() / 2, cy = Bitmap.Height() / 2;
  const HandGeometry g = Hands(now);
  DrawBar(cx + 1, cy + 1, g.Minute.x + 1, g.Minute.y + 1, 1, kShadowLong);
  DrawBar(cx, cy, g.Minute.x, g.Minute.y, 1, hand);
  DrawBar(cx + 1, cy + 1, g.Hour.x + 1, g.Hour.y + 1, 1, kShadowTicks);
  DrawBar(cx, cy, g.Hour.x, g.Hour.y, 1, hand);
  DrawLine(cx + 1, cy + 1, g.Second.x + 1, g.Second.y + 1, kShadowLong);
  DrawLine(cx, cy, g.Second.x, g.Second.y, hand);
  DrawCap(cx, cy);
}

// One half of each bar in one fill: the quadrilateral widened across x, or with
// second, the one widened across y. Bars given together must not share pixels.
void TClock::FillHalves(const Bar* bars, size_t count, bool second, uint32_t argb) {
  cairo_t* cr = cairo_.get();
  if (!cairoDrawing_) {
    cairo_surface_mark_dirty(surface_.get());
    cairoDrawing_ = true;
  }
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
  cairo_new_path(cr);
  for (size_t k = 0; k < count; ++k) {
    const Bar& b = bars[k];
    if (!second) {
      cairo_move_to(cr, b.x1 - b.w, b.y1);
      cairo_line_to(cr, b.x1 + b.w, b.y1);
      cairo_line_to(cr, b.x2 + b.w, b.y2);
      cairo_line_to(cr, b.x2 - b.w, b.y2);
    } else {
      cairo_move_to(cr, b.x1, b.y1 + b.w);
      cairo_line_to(cr, b.x1, b.y1 - b.w);
      cairo_line_to(cr, b.x2, b.y2 - b.w);
      cairo_line_to(cr, b.x2, b.y2 + b.w);
    }
    cairo_close_path(cr);
  }
  cairo_fill(cr);
}

// A thick segment: two quadrilaterals, widened across x and across y, each filled
// and blended on its own, so where they overlap the colour is blended twice.
void TClock::DrawBar(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, uint32_t argb) {
  const Bar bar{x1, y1, x2, y2, w};
  FillHalves(&bar, 1, false, argb);
  FillHalves(&bar, 1, true, argb);
}

void TClock::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb) {
  if (cairoDrawing_) {
    cairo_surface_flush(surface_.get());
    cairoDrawing_ = false;
  }
  DrawLineAA(Bitmap, x1, y1, x2, y2, argb & 0xFFFFFF, argb >> 24);
}

// Opaque and not anti-aliased: every cap pixel replaces what is under it.
void TClock::DrawCap(int32_t cx, int32_t cy) {
  if (cairoDrawing_) {
    cairo_surface_flush(surface_.get());
    cairoDrawing_ = false;
  }
  const uint32_t fill = 0xFF000000u | (uint32_t(Colour) & 0xFFFFFF);
  const uint32_t outline = 0xFF000000u | kCapOutline;
  for (int32_t r = 0; r < 8; ++r) {
    const int32_t y = cy - 4 + r;
    if (y < 0 || y >= Bitmap.Height()) continue;
    uint32_t* row = Bitmap.Row(y);
    for (int32_t c = 0; c < 8; ++c) {
      const int32_t x = cx - 4 + c;
      if (x < 0 || x >= Bitmap.Width() || kCap[r][c] == '.') continue;
      row[x] = kCap[r][c] == 'o' ? outline : fill;
    }
  }
}

}  // namespace lumora
