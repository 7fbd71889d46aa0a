// PNG reading and writing with libpng's simplified API.
#include "platform/Png.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace lumora {

Bitmap32 ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error(path + ": not a readable PNG file (" + image.message + ")");
  // The size comes from the header alone and is checked before Bitmap32 allocates. png_image_free
  // releases the state begin_read opened, so throwing here leaks nothing.
  if (!BitmapSizeAllowed(image.width, image.height)) {
    png_image_free(&image);
    throw std::runtime_error(path + ": picture is too large");
  }
  image.format = PNG_FORMAT_BGRA;  // little-endian BGRA bytes are 0xAARRGGBB words
  Bitmap32 out(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  // A row stride of 0 tells libpng the rows are packed at width × 4 bytes, so out.Data() must hold
  // all rows back to back.
  if (!png_image_finish_read(&image, nullptr, out.Data(), 0, nullptr)) {
    // The reason is copied out of the struct before png_image_free is called.
    const std::string why = image.message;
    png_image_free(&image);
    throw std::runtime_error(path + ": damaged PNG file (" + why + ")");
  }
  return out;
}

void WritePng(const std::string& path, const Bitmap32& bitmap) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // Three bytes per pixel, red first. For example, 0x80123456 becomes 0x12, 0x34, 0x56, and the
  // 0x80 in the fourth byte is lost.
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  uint8_t* p = rgb.data();
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* row = bitmap.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      *p++ = uint8_t(row[x] >> 16);
      *p++ = uint8_t(row[x] >> 8);
      *p++ = uint8_t(row[x]);
    }
  }
  // The simplified API needs the struct zeroed with only version set before the fields below are
  // filled.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  // Stride 0 again means packed rows, here w × 3 bytes.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
    throw std::runtime_error("Unable to write " + path + " (" + image.message + ")");
}

}  // namespace lumora
