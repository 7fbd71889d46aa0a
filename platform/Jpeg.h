// JPEG pictures to and from Bitmap32, through libjpeg-turbo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Bitmap32.h"

namespace lumora {

// Reads only the header: the picture's width and height. Throws
// std::runtime_error when the data is not a JPEG.
void JpegSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height);

// Decodes into out: out's size becomes the picture's size and every pixel
// 0x00RRGGBB (fourth byte zero). Empty data gives a 0 x 0 bitmap. Throws
// std::runtime_error for data that cannot be decoded and for pictures above the
// size limits (checked before anything is allocated); out is then left empty.
void DecodeJpeg(const uint8_t* data, size_t size, Bitmap32& out);

// Encodes the colour of every pixel (the fourth byte is ignored) as a baseline
// JPEG of the given quality (1..100). Throws std::runtime_error on failure.
std::vector<uint8_t> EncodeJpeg(const Bitmap32& bitmap, int quality = 92);

}  // namespace lumora
