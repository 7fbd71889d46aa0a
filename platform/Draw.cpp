// The anti-aliased line: a Wu-style walk along the major axis with exact integer
// stepping, clipped to the target once before the walk.
#include "platform/Draw.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumora {
namespace {

using i128 = __int128;

// Far beyond any bitmap, and small enough that every product below fits 128 bits
// and the stepping fits 64 bits.
constexpr int64_t kCoordLimit = int64_t(1) << 60;

int64_t ClampCoord(int64_t v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

// ceil(2^64 / n) for the short lines that rain and the clock draw by the
// thousand, so that they need no division (0 for n < 2, which never weighs).
constexpr std::array<uint64_t, 512> kReciprocals = [] {
  std::array<uint64_t, 512> t{};
  for (size_t n = 2; n < t.size(); ++n) t[n] = UINT64_MAX / n + 1;
  return t;
}();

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

// Blends one step's pixel pair: `here` with alpha aHere and `next` with aNext.
// Alpha 0 leaves a pixel exactly as it was, so both are always blended.
#if defined(__SSE2__)
class PairBlender {
 public:
  explicit PairBlender(uint32_t rgb)
      : zero_(_mm_setzero_si128()),
        src_(_mm_unpacklo_epi8(_mm_set1_epi32(int(rgb & 0xFFFFFF)), zero_)),
        colourLanes_(_mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1)) {}
  void operator()(uint32_t* here, uint32_t* next, uint32_t aHere, uint32_t aNext) const {
    const __m128i d = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(*here)), _mm_cvtsi32_si128(int(*next)));
    const __m128i t = Blend(d, aHere, aNext);
    *here = uint32_t(_mm_cvtsi128_si32(t));
    *next = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(t, 4)));
  }
  // One pixel with alpha a.
  void Single(uint32_t* p, uint32_t a) const {
    const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(*p)), zero_);
    const __m128i av = _mm_and_si128(_mm_set1_epi16(int16_t(a)), colourLanes_);
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), av);
    __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(src_, av), _mm_mullo_epi16(d, inv)), _mm_set1_epi16(128));
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    *p = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(t, t)));
  }
  // The same for two neighbours in one row, pair[0] getting aHere.
  void Adjacent(uint32_t* pair, uint32_t aHere, uint32_t aNext) const {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pair),
                     Blend(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair)), aHere, aNext));
  }

 private:
  // Two pixels in the low half of d, blended with aHere and aNext.
  __m128i Blend(__m128i d, uint32_t aHere, uint32_t aNext) const {
    // Both pixels as eight 16-bit lanes; the fourth byte of each gets alpha 0.
    d = _mm_unpacklo_epi8(d, zero_);
    __m128i a = _mm_cvtsi32_si128(int(aHere | aNext << 16));
    a = _mm_unpacklo_epi16(a, a);
    a = _mm_and_si128(_mm_unpacklo_epi32(a, a), colourLanes_);
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
    // The same rounding as BlendColour: (x + 128 + ((x + 128) >> 8)) >> 8.
    __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(src_, a), _mm_mullo_epi16(d, inv)), _mm_set1_epi16(128));
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    return _mm_packus_epi16(t, t);
  }

  __m128i zero_, src_, colourLanes_;
};
#else
class PairBlender {
 public:
  explicit PairBlender(uint32_t rgb) : rgb_(rgb) {}
  void operator()(uint32_t* here, uint32_t* next, uint32_t aHere, uint32_t aNext) const {
    *here = BlendColour(*here, rgb_, aHere);
    *next = BlendColour(*next, rgb_, aNext);
  }
  void Adjacent(uint32_t* pair, uint32_t aHere, uint32_t aNext) const { (*this)(pair, pair + 1, aHere, aNext); }
  void Single(uint32_t* p, uint32_t a) const { *p = BlendColour(*p, rgb_, a); }

 private:
  uint32_t rgb_;
};
#endif

// Walks the line along its major axis a (x when XMajor) from a0 in direction sa,
// for steps [first, last); the minor coordinate at step i is b0 + i * db / n,
// split between the two pixels it falls between.
template <bool XMajor>
void Walk(Bitmap32& target, int64_t a0, int64_t sa, int64_t b0, int64_t db, int64_t n, i128 first, i128 last,
          uint32_t rgb, uint32_t alpha) {
  const int64_t width = target.Width();
  const int64_t minorSize = XMajor ? target.Height() : width;
  const int64_t majorStep = XMajor ? sa : sa * width, minorStep = XMajor ? width : 1;
  // i * db / n = q + r / n with 0 <= r < n, advanced by db = qs * n + rs per step.
  int64_t q = 0, r = 0;
  if (first != 0) {
    const i128 start = first * db;
    q = static_cast<int64_t>(FloorDiv(start, n));
    r = static_cast<int64_t>(start - i128(q) * n);
  }
  const int64_t qs = db < 0 ? -1 : db == n;  // |db| <= n
  const int64_t rs = db - qs * n;
  // The weight of the next pixel, floor(256 r / n), as (r x inv) >> 56 with
  // inv = ceil(2^64 / n): exact for any line shorter than 2^28 pixels.
  using u128 = unsigned __int128;
  const uint64_t inv = n < int64_t(kReciprocals.size()) ? kReciprocals[size_t(n)] : UINT64_MAX / uint64_t(n) + 1;
  const int64_t a = a0 + sa * static_cast<int64_t>(first);
  int64_t p = b0 + q;  // the pixel the exact position lies in or just after
  // Index of pixel (a, p); only used while p lies inside, see below.
  int64_t index = XMajor ? p * width + a : a * width + p;
  uint32_t* const pixels = target.Data();
  uint32_t outside = 0;  // stands in for a pixel of the pair that lies off the target
  if (rs == 0) {
    // Vertical, horizontal and 45 degree lines: every step lies on a pixel
    // centre (r stays 0), so only `here` is drawn, with the full alpha. The clip
    // lets p be -1 (its neighbour p + 1 is in view on other lines).
    const int64_t advance = majorStep + qs * minorStep;
    if (std::min(b0, b0 + db) >= 0) {
      const PairBlender blend(rgb);
      uint32_t* px = pixels + index;
      const uintptr_t ahead = uintptr_t(8 * advance * int64_t(sizeof(uint32_t)));
      for (int64_t steps = static_cast<int64_t>(last - first); steps > 0; --steps, px += advance) {
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(px) + ahead), 1);
        blend.Single(px, alpha);
      }
      return;
    }
    for (int64_t steps = static_cast<int64_t>(last - first); steps > 0; --steps, index += advance, p += qs)
      if (p >= 0) pixels[index] = BlendColour(pixels[index], rgb, alpha);
    return;
  }
  const PairBlender blend(rgb);
  // A steep line whose pixel pairs all lie inside the target (its minor
  // coordinate stays between b0 and b0 + db): a row pointer walks down or up by
  // the pitch, and r * inv fits 64 bits for such short lines. The row eight
  // steps ahead is fetched early (a prefetch never faults, even past the end);
  // the carry is a branch, so the walk runs ahead of the carry arithmetic.
  if (!XMajor && std::min(b0, b0 + db) >= 0 && std::max(b0, b0 + db) + 1 < minorSize && n < (int64_t(1) << 31)) {
    uint32_t* px = pixels + index;
    const int64_t pitch = majorStep + qs;
    const uintptr_t ahead = uintptr_t(8 * pitch * int64_t(sizeof(uint32_t)));
    for (int64_t steps = static_cast<int64_t>(last - first); steps > 0; --steps) {
      __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(px) + ahead), 1);
      const uint32_t w = static_cast<uint32_t>((uint64_t(r) * inv) >> 56);
      const uint32_t alphaNext = (alpha * w + 128) >> 8;
      blend.Adjacent(px, alpha - alphaNext, alphaNext);
      r += rs;
      px += pitch;
      if (r >= n) {
        r -= n;
        ++px;
      }
    }
    return;
  }
  for (int64_t steps = static_cast<int64_t>(last - first); steps > 0; --steps) {
    const uint32_t w = static_cast<uint32_t>((u128(uint64_t(r)) * inv) >> 56);
    const uint32_t alphaNext = (alpha * w + 128) >> 8;
    // The clip guarantees -1 <= p < minorSize and 0 <= a < major size.
    if (!XMajor && p >= 0 && p + 1 < minorSize) {
      blend.Adjacent(pixels + index, alpha - alphaNext, alphaNext);
    } else {
      uint32_t* here = p >= 0 ? pixels + index : &outside;
      uint32_t* next = p + 1 < minorSize ? pixels + index + minorStep : &outside;
      blend(here, next, alpha - alphaNext, alphaNext);
    }
    index += majorStep;
    r += rs;
    p += qs;
    index += qs * minorStep;
    if (r >= n) {
      r -= n;
      ++p;
      index += minorStep;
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

  i128 first = 0, last = n;
  const int64_t a1 = a0 + sa * (n - 1);  // the last step drawn
  const bool inside = std::min(a0, a1) >= 0 && std::max(a0, a1) < majorSize && std::min(b0, b0 + db) >= -1 &&
                      std::max(b0, b0 + db) < minorSize;
  if (!inside) {
    // Steps whose major coordinate lies inside the target.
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
  }

  if (xMajor)
    Walk<true>(target, a0, sa, b0, db, n, first, last, rgb, alpha);
  else
    Walk<false>(target, a0, sa, b0, db, n, first, last, rgb, alpha);
}

}  // namespace lumora
