// PNG files to and from Bitmap32 (through libpng). Pixels are 0xAARRGGBB.
#pragma once

#include <string>

#include "platform/Bitmap32.h"

namespace lumora {

// Reads any PNG into 32-bit pixels (alpha kept in the fourth byte; opaque
// pictures get 0xFF). Throws std::runtime_error naming the file on failure.
Bitmap32 ReadPng(const std::string& path);

// Writes RGB (the fourth byte is dropped). Throws std::runtime_error on failure.
void WritePng(const std::string& path, const Bitmap32& bitmap);

}  // namespace lumora
