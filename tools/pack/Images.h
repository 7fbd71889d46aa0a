// Pictures the packer accepts: JPEG, PNG and uncompressed 24/32-bit BMP.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"

namespace lumora::pack {

enum class ImageKind { Jpeg, Png, Bmp, Unknown };

ImageKind KindOf(const std::string& bytes);

// Decodes bytes of any accepted kind; pixels are 0x00RRGGBB (alpha dropped).
// Throws std::runtime_error naming `what` on failure.
Bitmap32 DecodeImage(const std::string& bytes, const std::string& what);

// Averages src down (or repeats pixels up) to w x h.
Bitmap32 Resample(const Bitmap32& src, int32_t w, int32_t h);

}  // namespace lumora::pack
