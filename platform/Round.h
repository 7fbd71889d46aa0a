// The program's integer conversions of real values: rounding to the nearest
// integer with halves going to the even neighbour, and truncating division and
// remainder (the remainder takes the sign of the dividend).
#pragma once

#include <cmath>
#include <cstdint>

namespace lumora {

// Nearest integer, halves to even (the default floating-point rounding mode).
inline int64_t Round(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

// Truncating remainder; C++ '%' already truncates toward zero, this names the intent.
inline int64_t TruncMod(int64_t a, int64_t b) { return a % b; }

}  // namespace lumora
