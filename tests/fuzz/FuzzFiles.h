// A private scratch folder for the fuzz targets whose readers take file paths.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace lumora::fuzz {

inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    char tmpl[] = "/tmp/lumora-fuzz-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (made == nullptr) __builtin_trap();
    return std::string(made) + "/";
  }();
  return folder;
}

inline std::string WriteInput(const uint8_t* data, size_t size, const char* name) {
  const std::string path = ScratchFolder() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) __builtin_trap();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) __builtin_trap();
  std::fclose(f);
  return path;
}

}  // namespace lumora::fuzz
