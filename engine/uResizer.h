// FitToScreen: scales a freshly loaded project (picture, area map, wave sizes)
// to the size the play window shows it at.
#pragma once

#include <cstdint>

#include "package/uQVProject.h"

namespace lumora {

// W and H must be positive (std::invalid_argument otherwise). A project without
// a picture is left as it is.
void FitToScreen(bool Proportional, TProject& Project, int32_t W, int32_t H);

}  // namespace lumora
