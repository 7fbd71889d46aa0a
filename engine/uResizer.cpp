// Fit to screen.
#include "engine/uResizer.h"

namespace lumora {

void FitToScreen(bool, TProject&, int32_t, int32_t) {}

}  // namespace lumora
