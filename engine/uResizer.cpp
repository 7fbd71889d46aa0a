// FitToScreen: the proportional fit, the wave record scaling, the bilinear
// picture resample and the nearest-neighbour stretch of the area map.
#include "engine/uResizer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Round.h"

namespace lumora {
namespace {

int32_t RoundToInt32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(Round(v));
}

// Source position of destination i of n when `size` source pixels are spread
// over it: i * (size - 1) / n in units of 1/32768.
struct Tap {
  int32_t index;  // left (or upper) source pixel
  int32_t next;   // right (or lower) source pixel, the same one at the edge
  int32_t frac;   // 0 .. 32767
};

Tap TapFor(int32_t i, int32_t n, int32_t size) {
  const int64_t pos = int64_t(i) * (size - 1) * 32768 / n;
  const int32_t index = int32_t(pos >> 15);
  return Tap{index, std::min(index + 1, size - 1), int32_t(pos & 32767)};
}

// Horizontal pass of one source row: every channel of each destination pixel
// interpolated between its two source pixels, kept to 8 bits.
void ResampleRow(const uint32_t* src, uint32_t* out, const std::vector<Tap>& taps) {
  for (size_t x = 0; x < taps.size(); ++x) {
    const uint32_t p = src[taps[x].index], q = src[taps[x].next];
    const int32_t f = taps[x].frac;
    uint32_t v = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const int32_t a = int32_t((p >> shift) & 0xFF), b = int32_t((q >> shift) & 0xFF);
      v |= uint32_t(a + (((b - a) * f) >> 15)) << shift;
    }
    out[x] = v;
  }
}

// Vertical pass: byte by byte between two resampled rows.
void BlendRows(const uint8_t* __restrict top, const uint8_t* __restrict bottom, uint8_t* __restrict out, size_t n,
               int32_t f) {
  for (size_t i = 0; i < n; ++i) {
    const int32_t a = top[i], b = bottom[i];
    out[i] = uint8_t(a + (((b - a) * f) >> 15));
  }
}

void ResampleBilinear(const Bitmap32& src, Bitmap32& dst) {
  const int32_t sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
  if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return;
  std::vector<Tap> xTaps(static_cast<size_t>(dw));
  for (int32_t x = 0; x < dw; ++x) xTaps[size_t(x)] = TapFor(x, dw, sw);

  // The two horizontally resampled source rows the current destination row
  // lies between; each source row is resampled once as the rows move down.
  std::vector<uint32_t> upper(static_cast<size_t>(dw)), lower(static_cast<size_t>(dw));
  int32_t upperRow = -1, lowerRow = -1;
  for (int32_t y = 0; y < dh; ++y) {
    const Tap ty = TapFor(y, dh, sh);
    if (upperRow != ty.index) {
      if (lowerRow == ty.index) {
        std::swap(upper, lower);
        std::swap(upperRow, lowerRow);
      } else {
        ResampleRow(src.Row(ty.index), upper.data(), xTaps);
        upperRow = ty.index;
      }
    }
    uint32_t* out = dst.Row(y);
    if (ty.frac == 0) {
      std::memcpy(out, upper.data(), size_t(dw) * sizeof(uint32_t));
      continue;
    }
    if (lowerRow != ty.next) {
      ResampleRow(src.Row(ty.next), lower.data(), xTaps);
      lowerRow = ty.next;
    }
    BlendRows(reinterpret_cast<const uint8_t*>(upper.data()), reinterpret_cast<const uint8_t*>(lower.data()),
              reinterpret_cast<uint8_t*>(out), size_t(dw) * 4, ty.frac);
  }
}

}  // namespace

void FitToScreen(bool Proportional, TProject& Project, int32_t W, int32_t H) {
  if (W <= 0 || H <= 0)
    throw std::invalid_argument("FitToScreen: the target size " + std::to_string(W) + "x" + std::to_string(H) +
                                " is not positive");
  const int32_t pw = Project.Picture.Width(), ph = Project.Picture.Height();
  // Nothing to fit (a project whose picture did not load); the ratios below
  // would divide by zero.
  if (pw == 0 || ph == 0) return;

  if (Proportional) {
    const double ratio = double(pw) / ph;
    if (int64_t(pw) > int64_t(ph) * W / H)
      H = RoundToInt32(W / ratio);
    else
      W = RoundToInt32(H * ratio);
    // A very thin picture still keeps one pixel across.
    W = std::max(W, 1);
    H = std::max(H, 1);
  }

  for (int32_t i = 0; i < 8; ++i) {
    TWaveParam& w = Project.GetWave(i);
    w.Amplitude = RoundToInt32(w.Amplitude * (double(W) / pw));
    w.RandomRange = RoundToInt32(w.RandomRange * (double(H) / ph));
  }

  if (pw != W || ph != H) {
    Bitmap32 picture(W, H);
    ResampleBilinear(Project.Picture, picture);
    Project.Picture = std::move(picture);
  }

  if (!Project.AreaBitmap.Empty() && (Project.AreaBitmap.Width() != W || Project.AreaBitmap.Height() != H)) {
    Bitmap32 area(W, H);
    StretchNearest(Project.AreaBitmap, area);
    Project.AreaBitmap = std::move(area);
  }
}

}  // namespace lumora
