// Bitmap32: a 32-bit-per-pixel image with direct row access.
// Pixels are 0xAARRGGBB in a uint32_t: blue in the lowest byte, then green, red
// and a fourth byte (alpha where the bitmap is used as ARGB). Rows are stored top
// to bottom with no padding between them, so Row(y) + Width() == Row(y + 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumora {

// Pictures and area maps larger than this are refused when they are loaded or sized.
inline constexpr int32_t kMaxBitmapSide = 16384;
inline constexpr int64_t kMaxBitmapPixels = int64_t(1) << 28;

// True when w x h is a size the program accepts (0 x 0 included).
bool BitmapSizeAllowed(int64_t w, int64_t h);

class Bitmap32 {
 public:
  Bitmap32() = default;
  Bitmap32(int32_t w, int32_t h) { SetSize(w, h); }

  // Resizes to w x h; every pixel becomes 0. Negative sizes read as 0. Throws
  // std::length_error for a size above the limits.
  void SetSize(int32_t w, int32_t h);
  void Clear(uint32_t value = 0);

  int32_t Width() const { return w_; }
  int32_t Height() const { return h_; }
  bool Empty() const { return w_ == 0 || h_ == 0; }

  uint32_t* Row(int32_t y) { return pixels_.data() + size_t(y) * size_t(w_); }
  const uint32_t* Row(int32_t y) const { return pixels_.data() + size_t(y) * size_t(w_); }
  uint32_t* Data() { return pixels_.data(); }
  const uint32_t* Data() const { return pixels_.data(); }
  uint32_t& At(int32_t x, int32_t y) { return Row(y)[x]; }
  uint32_t At(int32_t x, int32_t y) const { return Row(y)[x]; }

  // Makes this an exact copy of other (size and every pixel). Reuses the buffer
  // when the size is unchanged, so a per-frame copy allocates nothing.
  void Assign(const Bitmap32& other);

 private:
  int32_t w_ = 0;
  int32_t h_ = 0;
  std::vector<uint32_t> pixels_;
};

// Pixels owned elsewhere (a window's, or a bitmap's): 32 bits each, rows pitch
// pixels apart.
struct PixelView {
  uint32_t* Pixels = nullptr;
  int32_t Pitch = 0;  // in pixels
  int32_t Width = 0;
  int32_t Height = 0;
  uint32_t* Row(int32_t y) const { return Pixels + int64_t(y) * Pitch; }
};

// Nearest-neighbour stretch of the whole of a bitmap over the whole of a view:
// destination pixel (x, y) takes source pixel (x * sw / dw, y * sh / dh). The
// source column of each destination column is worked out once per size, so a
// frame allocates nothing and divides nothing per pixel; a destination row that
// shows the same source row as the one above is a copy. An empty source gives
// black.
class NearestStretcher {
 public:
  // Prepares for sources srcW pixels wide on views dstW wide (allocates on change).
  void Prepare(int32_t srcW, int32_t dstW);
  void Stretch(const Bitmap32& src, const PixelView& dst);

 private:
  std::vector<int32_t> columns_;
  int32_t srcW_ = -1;
  int32_t dstW_ = -1;
};

// Copies src opaquely onto dst with its top-left corner at (x, y); the parts that
// fall outside dst are cut off.
void CopyRect(const Bitmap32& src, Bitmap32& dst, int32_t x, int32_t y);

// Nearest-neighbour stretch of the whole of src onto the whole of dst (nothing
// happens when either is empty).
void StretchNearest(const Bitmap32& src, Bitmap32& dst);

}  // namespace lumora
