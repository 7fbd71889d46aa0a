// Placeholders until the overlays are drawn.
#include "overlays/uClock.h"
#include "overlays/uRain.h"
#include "overlays/uSnow.h"

namespace lumora {

// Holds the count to 0..1000, the same range weather::ClampCount gives: -5 becomes 0 and 1500
// becomes 1000.
void TSnow::SetCount(int32_t n) { count_ = n < 0 ? 0 : (n > 1000 ? 1000 : n); }
void TSnow::Scatter() {}
void TSnow::Advance() {}
void TSnow::DrawFlakes() {}
void TSnow::DrawFlake(int32_t, int32_t, int32_t) {}
void TRain::SetCount(int32_t n) { count_ = n < 0 ? 0 : (n > 1000 ? 1000 : n); }
void TRain::Scatter() {}
void TRain::Advance() {}
void TRain::DrawDrops() {}
// Width and Height take the requested size as given, and Bitmap is sized to match.
void TClock::SetSize(int32_t w, int32_t h) {
  Width = w;
  Height = h;
  Bitmap.SetSize(w, h);
}
// Ignores the frame size and the Corner setting, so the clock always sits 10 pixels in from the
// top-left.
TPoint TClock::CornerPosition(int32_t, int32_t) const { return {10, 10}; }
void TClock::CaptureBackground(const Bitmap32&, int32_t, int32_t) {}
// Returns Bitmap as it stands, so the caller gets whatever it last held.
Bitmap32& TClock::Render(const ClockTime&) { return Bitmap; }

}  // namespace lumora
