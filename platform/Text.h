// Texts of the project and package files are Windows-1252 bytes; they are
// converted to UTF-8 only where they are shown.
#pragma once

#include <string>
#include <string_view>

namespace lumora {

// Windows-1252 -> UTF-8. The five byte values that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters of the same
// number, as Windows itself maps them.
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 -> Windows-1252, for texts a scene author writes. Characters the code
// page cannot hold, and malformed UTF-8, become "?"; lossless (when given) tells
// whether that happened.
std::string Utf8ToCp1252(std::string_view text, bool* lossless = nullptr);

}  // namespace lumora
