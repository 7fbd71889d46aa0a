// Bitmap32 storage and the plain copies between bitmaps.
#include "platform/Bitmap32.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace lumora {

// Checks bitmap sizes, sizes and copies a Bitmap32, copies a clipped rectangle between bitmaps,
// and stretches a bitmap over a view by nearest neighbour. SetSize and DecodeAreaMask both call
// BitmapSizeAllowed, so pictures and area maps share one limit. NearestStretcher keeps its column
// table between calls and rebuilds it only when a width changes.
bool BitmapSizeAllowed(int64_t w, int64_t h) {
  if (w < 0 || h < 0) return false;
  if (w > kMaxBitmapSide || h > kMaxBitmapSide) return false;
  return w * h <= kMaxBitmapPixels;
}

void Bitmap32::SetSize(int32_t w, int32_t h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  // Negatives are raised to 0 first, so only sizes above the limits throw, and the old contents
  // stay as they were.
  if (!BitmapSizeAllowed(w, h))
    throw std::length_error("picture size " + std::to_string(w) + "x" + std::to_string(h) + " is too large");
  w_ = w;
  h_ = h;
  pixels_.assign(size_t(w) * size_t(h), 0u);
}

void Bitmap32::Clear(uint32_t value) { std::fill(pixels_.begin(), pixels_.end(), value); }

void Bitmap32::Assign(const Bitmap32& other) {
  if (this == &other) return;
  if (w_ != other.w_ || h_ != other.h_) {
    w_ = other.w_;
    h_ = other.h_;
    pixels_.resize(other.pixels_.size());
  }
  if (!pixels_.empty()) std::memcpy(pixels_.data(), other.pixels_.data(), pixels_.size() * sizeof(uint32_t));
}

void CopyRect(const Bitmap32& src, Bitmap32& dst, int32_t x, int32_t y) {
  const int32_t x0 = std::max(0, x), y0 = std::max(0, y);
  // Example: a source 10 wide at x = -3 on a target 5 wide gives x0 = 0 and x1 = 5, so source
  // columns 3..7 are copied.
  const int32_t x1 = std::min(dst.Width(), x + src.Width());
  const int32_t y1 = std::min(dst.Height(), y + src.Height());
  if (x0 >= x1 || y0 >= y1) return;
  const size_t bytes = size_t(x1 - x0) * sizeof(uint32_t);
  for (int32_t row = y0; row < y1; ++row)
    std::memcpy(dst.Row(row) + x0, src.Row(row - y) + (x0 - x), bytes);
}

void NearestStretcher::Prepare(int32_t srcW, int32_t dstW) {
  if (srcW == srcW_ && dstW == dstW_) return;
  columns_.resize(size_t(std::max(dstW, 0)));
  // Example: srcW 3 and dstW 6 give columns 0,0,1,1,2,2; the 64-bit product cannot overflow.
  for (int32_t x = 0; x < dstW; ++x) columns_[size_t(x)] = int32_t(int64_t(x) * srcW / dstW);
  srcW_ = srcW;
  dstW_ = dstW;
}

void NearestStretcher::Stretch(const Bitmap32& src, const PixelView& dst) {
  if (src.Empty()) {
    for (int32_t y = 0; y < dst.Height; ++y) std::memset(dst.Row(y), 0, size_t(dst.Width) * 4);
    return;
  }
  Prepare(src.Width(), dst.Width);
  const int32_t* columns = columns_.data();
  int32_t lastSy = -1;
  for (int32_t y = 0; y < dst.Height; ++y) {
    const int32_t sy = int32_t(int64_t(y) * src.Height() / dst.Height);
    uint32_t* out = dst.Row(y);
    // lastSy starts at -1 and sy is never negative, so a copied row always has a drawn row above
    // it.
    if (sy == lastSy) {
      std::memcpy(out, dst.Row(y - 1), size_t(dst.Width) * 4);
      continue;
    }
    const uint32_t* in = src.Row(sy);
    for (int32_t x = 0; x < dst.Width; ++x) out[x] = in[columns[x]];
    lastSy = sy;
  }
}

void StretchNearest(const Bitmap32& src, Bitmap32& dst) {
  if (src.Empty() || dst.Empty()) return;
  // The pitch is the width because a bitmap's rows have no padding.
  NearestStretcher().Stretch(src, PixelView{dst.Data(), dst.Width(), dst.Width(), dst.Height()});
}

}  // namespace lumora
