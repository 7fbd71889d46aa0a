// Decoding the packer's input pictures.
#include "tools/pack/Images.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

#include "platform/Jpeg.h"

namespace lumora::pack {

namespace {

// Reads `bytes` bytes from `at` as an unsigned little-endian number, so 0x36 0x00 0x00 0x00 gives
// 54. The caller keeps at + bytes within b.
uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + size_t(i)]);
  return v;
}

// The size is checked after the header is parsed and before the pixel buffer exists. Stride 0 lets
// libpng use its default row stride.
Bitmap32 DecodePng(const std::string& bytes, const std::string& what) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw std::runtime_error(what + ": not a readable PNG file (" + image.message + ")");
  if (!BitmapSizeAllowed(image.width, image.height)) {
    png_image_free(&image);
    throw std::runtime_error(what + ": picture is too large");
  }
  // BGRA bytes read as a little-endian uint32 give 0xAARRGGBB, and the loop below clears the alpha
  // byte.
  image.format = PNG_FORMAT_BGRA;
  Bitmap32 out{int32_t(image.width), int32_t(image.height)};
  if (!png_image_finish_read(&image, nullptr, out.Data(), 0, nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
    throw std::runtime_error(what + ": damaged PNG file (" + why + ")");
  }
  for (int32_t y = 0; y < out.Height(); ++y) {
    uint32_t* row = out.Row(y);
    for (int32_t x = 0; x < out.Width(); ++x) row[x] &= 0x00FFFFFFu;
  }
  return out;
}

Bitmap32 DecodeBmp(const std::string& b, const std::string& what) {
  const auto bad = [&](const char* why) { return std::runtime_error(what + ": " + why); };
  // 54 bytes is the 14-byte file header plus the 40-byte info header.
  if (b.size() < 54) throw bad("BMP file is cut short");
  const uint32_t dataOffset = Le(b, 10, 4);
  const uint32_t headerSize = Le(b, 14, 4);
  if (headerSize < 40) throw bad("unsupported BMP header");
  const auto width = int32_t(Le(b, 18, 4));
  const auto rawHeight = int32_t(Le(b, 22, 4));
  const uint32_t bits = Le(b, 28, 2);
  const uint32_t compression = Le(b, 30, 4);
  // Compression 0 is accepted, and so is 3 with 32 bits; pixels are read the same way in both
  // cases.
  if ((bits != 24 && bits != 32) || (compression != 0 && !(compression == 3 && bits == 32)))
    throw bad("only uncompressed 24- and 32-bit BMP files are accepted");
  // A positive height means the rows are stored bottom-up. A negative one is negated in 64 bits so
  // that INT32_MIN cannot overflow.
  const bool bottomUp = rawHeight > 0;
  const int64_t height = bottomUp ? rawHeight : -int64_t(rawHeight);
  if (width <= 0 || height <= 0 || !BitmapSizeAllowed(width, height)) throw bad("BMP picture size is not acceptable");
  // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes.
  const int64_t stride = ((int64_t(width) * bits + 31) / 32) * 4;
  if (int64_t(dataOffset) + stride * height > int64_t(b.size())) throw bad("BMP file is cut short");
  Bitmap32 out{width, int32_t(height)};
  for (int32_t y = 0; y < out.Height(); ++y) {
    const int64_t srcRow = bottomUp ? height - 1 - y : y;
    const size_t at = size_t(dataOffset + srcRow * stride);
    uint32_t* row = out.Row(y);
    // Bytes B, G, R read little-endian give 0x00RRGGBB; a 32-bit pixel's fourth byte is skipped.
    for (int32_t x = 0; x < width; ++x) row[x] = Le(b, at + size_t(x) * (bits / 8), 3);
  }
  return out;
}

}  // namespace

// Only the leading signature bytes are compared, each after a length check, so an empty string is
// Unknown.
ImageKind KindOf(const std::string& bytes) {
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) return ImageKind::Jpeg;
  if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0) return ImageKind::Png;
  if (bytes.size() >= 2 && bytes.compare(0, 2, "BM") == 0) return ImageKind::Bmp;
  return ImageKind::Unknown;
}

Bitmap32 DecodeImage(const std::string& bytes, const std::string& what) {
  switch (KindOf(bytes)) {
    case ImageKind::Jpeg: {
      Bitmap32 out;
      try {
        // Errors are rethrown prefixed with `what`, like the PNG and BMP messages.
        DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
      } catch (const std::exception& e) {
        throw std::runtime_error(what + ": " + e.what());
      }
      return out;
    }
    case ImageKind::Png:
      return DecodePng(bytes, what);
    case ImageKind::Bmp:
      return DecodeBmp(bytes, what);
    case ImageKind::Unknown:
      break;
  }
  throw std::runtime_error(what + ": not a JPEG, PNG or BMP picture");
}

Bitmap32 Resample(const Bitmap32& src, int32_t w, int32_t h) {
  Bitmap32 out{w, h};
  const int32_t sw = src.Width(), sh = src.Height();
  // If either side grows, nearest-pixel stretching is used for both sides, even when the other
  // side shrinks.
  if (w >= sw || h >= sh) {
    StretchNearest(src, out);
    return out;
  }
  // Box filter: every target pixel averages the source pixels it covers.
  for (int32_t y = 0; y < h; ++y) {
    // Spans are computed in 64 bits: sh = 5, h = 2 gives rows 0..1 for y = 0 and rows 2..4 for y =
    // 1. Because h < sh no span is empty, so n > 0.
    const int32_t y0 = int32_t(int64_t(y) * sh / h), y1 = int32_t(int64_t(y + 1) * sh / h);
    uint32_t* row = out.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t x0 = int32_t(int64_t(x) * sw / w), x1 = int32_t(int64_t(x + 1) * sw / w);
      uint64_t r = 0, g = 0, b = 0, n = 0;
      for (int32_t sy = y0; sy < y1; ++sy) {
        const uint32_t* s = src.Row(sy);
        for (int32_t sx = x0; sx < x1; ++sx) {
          r += (s[sx] >> 16) & 0xFF;
          g += (s[sx] >> 8) & 0xFF;
          b += s[sx] & 0xFF;
          ++n;
        }
      }
      // Adding n / 2 rounds each average to the nearest value, and alpha stays 0.
      row[x] = uint32_t((r + n / 2) / n) << 16 | uint32_t((g + n / 2) / n) << 8 | uint32_t((b + n / 2) / n);
    }
  }
  return out;
}

}  // namespace lumora::pack
