// The anti-aliased line: a Wu-style walk along the major axis with exact integer
// stepping, clipped to the target once before the walk.
#include "platform/Draw.h"

#include <algorithm>

namespace lumora {
namespace {

using i128 = __int128;

// Far beyond any bitmap, and small enough that every product below fits 128 bits
// and the stepping fits 64 bits.
constexpr int64_t kCoordLimit = int64_t(1) << 60;

int64_t ClampCoord(int64_t v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

i128 FloorDiv(i128 num, i128 den) {  // den > 0
  i128 q = num / den;
  if (num % den != 0 && num < 0) --q;
  return q;
}

// First i in [lo, hi) for which pred holds, or hi; pred must go false -> true.
template <typename Pred>
i128 FirstTrue(i128 lo, i128 hi, Pred pred) {
  while (lo < hi) {
    const i128 mid = lo + (hi - lo) / 2;
    if (pred(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Walks the line along its major axis a (x when XMajor) from a0 in direction sa,
// for steps [first, last); the minor coordinate at step i is b0 + i * db / n,
// split between the two pixels it falls between.
template <bool XMajor>
void Walk(Bitmap32& target, int64_t a0, int64_t sa, int64_t b0, int64_t db, int64_t n, i128 first, i128 last,
          uint32_t rgb, uint32_t alpha) {
  const int64_t minorSize = XMajor ? target.Height() : target.Width();
  // i * db / n = q + r / n with 0 <= r < n, advanced by db = qs * n + rs per step.
  const i128 start = first * db;
  int64_t q = static_cast<int64_t>(FloorDiv(start, n));
  int64_t r = static_cast<int64_t>(start - i128(q) * n);
  const int64_t qs = static_cast<int64_t>(FloorDiv(db, n));
  const int64_t rs = db - qs * n;
  const double toWeight = 256.0 / static_cast<double>(n);
  int64_t a = a0 + sa * static_cast<int64_t>(first);
  int64_t p = b0 + q;  // the pixel the exact position lies in or just after
  for (int64_t steps = static_cast<int64_t>(last - first); steps > 0; --steps) {
    const uint32_t w = std::min<uint32_t>(255, static_cast<uint32_t>(static_cast<double>(r) * toWeight));
    const uint32_t alphaNext = (alpha * w + 128) >> 8;
    const uint32_t alphaHere = alpha - alphaNext;
    // The clip guarantees -1 <= p < minorSize and 0 <= a < major size.
    if (p >= 0 && alphaHere != 0) {
      uint32_t& px = XMajor ? target.Row(int32_t(p))[a] : target.Row(int32_t(a))[p];
      px = BlendColour(px, rgb, alphaHere);
    }
    if (alphaNext != 0 && p + 1 < minorSize) {
      uint32_t& px = XMajor ? target.Row(int32_t(p + 1))[a] : target.Row(int32_t(a))[p + 1];
      px = BlendColour(px, rgb, alphaNext);
    }
    a += sa;
    r += rs;
    p += qs;
    if (r >= n) {
      r -= n;
      ++p;
    }
  }
}

}  // namespace

void DrawLineAA(Bitmap32& target, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t rgb, uint32_t alpha) {
  alpha &= 0xFF;
  if (alpha == 0 || target.Empty()) return;
  x0 = ClampCoord(x0), y0 = ClampCoord(y0), x1 = ClampCoord(x1), y1 = ClampCoord(y1);
  const int64_t dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return;

  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const int64_t a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
  const int64_t da = xMajor ? dx : dy, db = xMajor ? dy : dx;
  const int64_t n = da < 0 ? -da : da, sa = da < 0 ? -1 : 1;
  const int64_t majorSize = xMajor ? target.Width() : target.Height();
  const int64_t minorSize = xMajor ? target.Height() : target.Width();

  // Steps whose major coordinate lies inside the target.
  i128 first = 0, last = n;
  if (sa > 0) {
    first = std::max<i128>(first, -i128(a0));
    last = std::min<i128>(last, i128(majorSize) - a0);
  } else {
    first = std::max<i128>(first, i128(a0) - majorSize + 1);
    last = std::min<i128>(last, i128(a0) + 1);
  }
  if (first >= last) return;

  // Then those whose pixel pair (p, p + 1) touches the target: -1 <= p < minorSize.
  // p never decreases along the walk when db >= 0 and never increases otherwise.
  auto pixel = [&](i128 i) { return b0 + FloorDiv(i * db, n); };
  if (db >= 0) {
    first = FirstTrue(first, last, [&](i128 i) { return pixel(i) >= -1; });
    last = FirstTrue(first, last, [&](i128 i) { return pixel(i) >= minorSize; });
  } else {
    first = FirstTrue(first, last, [&](i128 i) { return pixel(i) < minorSize; });
    last = FirstTrue(first, last, [&](i128 i) { return pixel(i) < -1; });
  }
  if (first >= last) return;

  if (xMajor)
    Walk<true>(target, a0, sa, b0, db, n, first, last, rgb, alpha);
  else
    Walk<false>(target, a0, sa, b0, db, n, first, last, rgb, alpha);
}

}  // namespace lumora
