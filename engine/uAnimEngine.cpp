// TAnimEngine: the frame pipeline and the water effect.
//
// Sections: rounding and modulo helpers; construction and services; Prepare and
// the tables it builds; SetWeather, Step and the overlays; the water effect
// (WavePass, the per-run pixel loops, AdvancePhases).
#include "engine/uAnimEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/Round.h"

namespace lumora {

// ---------------------------------------------------------------------------
// Rounding and modulo helpers
// ---------------------------------------------------------------------------
namespace {

// The vectorised pixel loops get AVX-512 and AVX2 variants beside the baseline
// one, picked once at load time on the machine that runs them. The AVX-512
// level brings fused multiply-add, which must never merge a product into a
// sum: every product is rounded on its own, as the arithmetic demands.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("fp-contract=off")
#define LUMORA_WIDE __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define LUMORA_WIDE
#endif

// Round with the result held inside int64 (absurd wave settings can push the
// phase products past it, and converting such a double is undefined).
int64_t RoundSat(double v) {
  constexpr double kLimit = 9.2e18;
  if (!(v == v)) return 0;
  if (v >= kLimit) return int64_t(kLimit);
  if (v <= -kLimit) return -int64_t(kLimit);
  return Round(v);
}

// The same rounding (halves to even) without a library call, for the per-pixel
// loops: adding and removing 1.5 * 2^52 leaves the nearest integer under the
// default rounding mode, exactly as nearbyint does, for |v| < 2^51.
inline int64_t RoundFast(double v) {
  if (std::fabs(v) < 0x1p51) return static_cast<int64_t>((v + 0x1.8p52) - 0x1.8p52);
  return RoundSat(v);
}

// Index into CosTable of TableCos(n mod period): |(n mod p) mod 360|. With the
// remainder taking the sign of the dividend, its magnitude is |n| mod |p|
// whatever the signs, so the sign never matters here.
inline size_t CosIndex(int64_t n, uint32_t period) {
  const uint64_t a = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
  return size_t((a % period) % 360u);
}

inline int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// out[i] := src[i] where both area indices say `area`; otherwise out[i] stays.
// Written so that GCC vectorises it at -O3.
LUMORA_WIDE void MaskedCopy(uint32_t* __restrict out, const uint32_t* __restrict src, const int16_t* __restrict idxD,
                            const int16_t* __restrict idxC, int16_t area, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t m = 0u - uint32_t((idxD[i] == area) & (idxC[i] == area));
    out[i] = (src[i] & m) | (out[i] & ~m);
  }
}

// out[i] := src[i] where the offset jitter[i] is j and both area indices say
// `area`; otherwise out[i] stays. Vectorised like MaskedCopy.
LUMORA_WIDE void MaskedCopyAtOffset(uint32_t* __restrict out, const uint32_t* __restrict src,
                                    const int16_t* __restrict idxD, const int16_t* __restrict idxC,
                                    const int32_t* __restrict jitter, int32_t j, int16_t area, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t m = 0u - uint32_t((jitter[i] == j) & (idxD[i] == area) & (idxC[i] == area));
    out[i] = (src[i] & m) | (out[i] & ~m);
  }
}

// Whether every v[i] lies in 0..most (an offset written into Jitter after
// Prepare may not).
LUMORA_WIDE bool AllAtMost(const int32_t* __restrict v, int32_t n, uint32_t most) {
  uint32_t beyond = 0;
  for (int32_t i = 0; i < n; ++i) beyond |= uint32_t(uint32_t(v[i]) > most);
  return beyond == 0;
}

// Cosine indices of a run of a column-style area with Ripple: for the i-th
// pixel the wave's column is xFirst + i * xStep, u = Round(xx F / 2 hy / H +
// phase), and the index of TableCos(u mod period) is |u mod period| mod 360.
// The caller guarantees |u| < 2^30 and period < 2^29, so every step is exact:
// (xx F) / 2 hy equals (xx F) (hy / 2) since halving is exact; the rounding
// adds and removes 1.5 * 2^52 (the nearest integer, halves to even, as the
// rounding mode gives); the remainder divides by a reciprocal, whose quotient
// is off by at most one either way. With exactRemainder the quotient is
// corrected and out[i] = |u mod period|, which only a period above 360 must
// still wrap by 360 (WrapAngles); without, out[i] = |u mod period| + period,
// give or take one period: an index into three periods of the table laid end
// to end. Straight arithmetic, so GCC vectorises it.
template <bool exactRemainder>
LUMORA_WIDE void ColumnCosIndices(int32_t* __restrict out, int32_t n, int32_t xFirst, int32_t xStep, double F,
                                  double hy, double H, double phase, int32_t period) {
  constexpr double kMagic = 0x1.8p52;
  const double P = period, invP = 1.0 / P, halfHy = hy / 2;
  for (int32_t i = 0; i < n; ++i) {
    const double xx = double(xFirst + i * xStep);
    const double g = xx * F * halfHy / H + phase;
    const double u = std::fabs((g + kMagic) - kMagic);
    int32_t r = int32_t(u - double(int32_t(u * invP)) * P);
    if constexpr (exactRemainder) {
      // The corrections are integer masks: compares of doubles would keep GCC
      // from vectorising (they may trap).
      r += period & -int32_t(r < 0);
      r -= period & -int32_t(r >= period);
    } else {
      r += period;
    }
    out[i] = r;
  }
}

// A period above 360 leaves remainders beyond the table: they wrap once more.
LUMORA_WIDE void WrapAngles(int32_t* __restrict angles, int32_t n) {
  for (int32_t i = 0; i < n; ++i) angles[i] = int32_t(uint32_t(angles[i]) % 360u);
}

// For each cosine index k of one row of a column-style area, where its source
// row lies: (c - y) * width pixels from row y, with c = y + Round(A CosTable[k])
// held to 0..lastRow (|A| < 2^30). The picture, its reflected copy and the area
// index all store their rows one after the other, so one offset serves them all.
LUMORA_WIDE void SourceOffsetsByAngle(int32_t* __restrict out, const double* __restrict cosTable, double A, int32_t y,
                                      int32_t lastRow, int32_t width) {
  constexpr double kMagic = 0x1.8p52;
  for (int32_t k = 0; k < 360; ++k) {
    int32_t c = y + int32_t((A * cosTable[k] + kMagic) - kMagic);
    c = c < 0 ? 0 : c;
    c = c > lastRow ? lastRow : c;
    out[k] = (c - y) * width;  // within the picture's 2^28 pixels
  }
}

// Fetches the pixels of a run whose source row differs per pixel: pixel i takes
// the source pixel at column e = e0 + i * eStep, offsetOf[angle[i]] pixels from
// row y, when both row y and that source row have `area` at column e. srcY and
// indexY are row y of the source and of the area index. With ownColumns the
// columns e are the run's own, whose area row y is known to hold.
template <bool ownColumns>
void FetchRun(uint32_t* __restrict out, const int32_t* __restrict angle, const int32_t* __restrict offsetOf,
              int32_t n, int32_t e0, int32_t eStep, const int16_t* __restrict indexY,
              const uint32_t* __restrict srcY, int16_t area) {
  for (int32_t i = 0; i < n; ++i) {
    const ptrdiff_t e = e0 + i * eStep;
    const ptrdiff_t p = offsetOf[angle[i]] + e;
    // Nearly every pixel passes, so the branch is well predicted.
    if ((ownColumns || indexY[e] == area) && indexY[p] == area) out[i] = srcY[p];
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and services
// ---------------------------------------------------------------------------
TAnimEngine::TAnimEngine(const EngineServices& services) : services_(services) {
  if (!services_.Time) {
    ownTime_ = std::make_unique<SteadyTimeSource>();
    services_.Time = ownTime_.get();
  }
  if (!services_.Random) {
    ownRandom_ = std::make_unique<RandomSource>();
    services_.Random = ownRandom_.get();
  }
  if (!services_.Clock) {
    ownClock_ = std::make_unique<LocalWallClock>();
    services_.Clock = ownClock_.get();
  }
  // Worked out in extended precision, kept as doubles.
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int i = 0; i <= 360; ++i) CosTable[size_t(i)] = static_cast<double>(std::cos(i * pi / 180.0L));
}

TAnimEngine::~TAnimEngine() = default;

void TAnimEngine::AssignProject(TProject& project) {
  project_ = &project;
  for (int32_t i = 0; i < 8; ++i) waves_[size_t(i)] = &project.GetWave(i);
  Speed = project.Speed;
  // The tables of an earlier Prepare point into the old project: no frame until
  // the next Prepare.
  prepared_ = false;
}

bool TAnimEngine::HasOverlay() const { return WeatherOn || ShowClock || (project_ && project_->Objects.Count() > 0); }

Bitmap32& TAnimEngine::OutputBitmap() { return HasOverlay() ? Composite : WaveImage; }

// ---------------------------------------------------------------------------
// Prepare and the tables it builds
// ---------------------------------------------------------------------------
void TAnimEngine::Prepare() {
  if (!project_) throw std::logic_error("TAnimEngine::Prepare needs a project (AssignProject first)");
  TProject& p = *project_;
  prepared_ = false;

  LastTick = services_.Time->Ticks();
  Width = p.Picture.Width();
  Height = p.Picture.Height();
  WaveImage.SetSize(Width, Height);
  Clock.Colour = 0xFFFFFF;
  Clock.Alpha = 180;
  if (ShowClock) {
    const int32_t s = int32_t(Round(Width / 8.0));
    Clock.SetSize(s, s);
  }
  if (p.Weather.Kind > 0 || p.Objects.Count() > 0 || ShowClock) Composite.SetSize(Width, Height);
  services_.Random->Reseed();
  Phase.fill(0);

  AnyReflection = std::any_of(waves_.begin(), waves_.end(), [](const TWaveParam* w) { return w->Reflection != 0; });
  if (AnyReflection)
    ReflectedPicture.Assign(p.Picture);
  else
    ReflectedPicture = Bitmap32();

  const size_t h = size_t(Height);
  // An area map smaller than the picture leaves the rest of the picture still.
  const int32_t maskRowsHeld = std::min(Height, p.AreaBitmap.Height());
  maskRows_.assign(h, nullptr);
  sourceRows_.assign(h, nullptr);
  outRows_.assign(h, nullptr);
  reflectRows_.assign(AnyReflection ? h : 0, nullptr);
  for (int32_t r = 0; r < Height; ++r) {
    if (r < maskRowsHeld) maskRows_[size_t(r)] = p.AreaBitmap.Row(r);
    sourceRows_[size_t(r)] = p.Picture.Row(r);
    outRows_[size_t(r)] = WaveImage.Row(r);
    if (AnyReflection) reflectRows_[size_t(r)] = ReflectedPicture.Row(r);
  }

  if (AnyReflection) BuildReflection();
  BuildAreaMap();
  for (int32_t i = 0; i < 8; ++i) FillJitter(i, waves_[size_t(i)]->RandomRange);
  indexRows_.assign(h, nullptr);
  for (int32_t r = 0; r < Height; ++r) indexRows_[size_t(r)] = IndexRow(r);
  BuildRuns();
  runAngles_.assign(size_t(Width), 0);
  preparedPixels_ = p.Picture.Data();
  prepared_ = true;

  // The objects' start-up (viewport, then Start with its worker) goes here, in
  // list order, once the object list holds objects.

  Step();
  WaveImage.Assign(p.Picture);
}

// Area colour of mask pixel (x, y) as an area number 1..6, 0 for none (also
// outside a smaller area map).
static int32_t MaskArea(const std::vector<const uint32_t*>& rows, int32_t maskWidth, int32_t x, int32_t y) {
  const uint32_t* row = rows[size_t(y)];
  if (!row || x >= maskWidth) return 0;
  return ColourToArea(row[x]);
}

void TAnimEngine::BuildAreaMap() {
  areaIndex_.assign(size_t(Width) * size_t(Height), int16_t(-1));
  AreaTop.fill(50000);
  AreaBottom.fill(0);
  const int32_t maskWidth = project_ ? project_->AreaBitmap.Width() : 0;
  for (int32_t y = 0; y < Height; ++y) {
    int16_t* out = areaIndex_.data() + size_t(y) * size_t(Width);
    for (int32_t x = 0; x < Width; ++x) {
      const int32_t n = MaskArea(maskRows_, maskWidth, x, y);
      if (n > 0) {
        if (y <= AreaTop[size_t(n - 1)]) AreaTop[size_t(n - 1)] = y;
        if (y >= AreaBottom[size_t(n - 1)]) AreaBottom[size_t(n - 1)] = y;
      }
      out[x] = int16_t(n - 1);
    }
  }
}

void TAnimEngine::FillJitter(int32_t area, int32_t range) {
  std::vector<int32_t>& j = Jitter[size_t(area)];
  j.assign(size_t(Width), 0);
  int32_t most = 0;
  for (int32_t x = 0; x < Width; ++x) {
    j[size_t(x)] = services_.Random->Random(range);
    most = std::max(most, j[size_t(x)]);
  }
  anyJitter_[size_t(area)] = most != 0;
  jitterMax_[size_t(area)] = most;
}

void TAnimEngine::BuildReflection() {
  if (reflectRows_.size() != size_t(Height)) return;  // only after Prepare sized ReflectedPicture
  const Bitmap32& picture = project_->Picture;
  const int32_t maskWidth = project_->AreaBitmap.Width();
  for (int32_t r = 0; r < Height; ++r) sourceRows_[size_t(r)] = picture.Row(r);
  std::array<int32_t, 7> first;
  first.fill(-1);
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      const int32_t n = MaskArea(maskRows_, maskWidth, x, y);
      if (n == 0 || !waves_[size_t(n - 1)]->Reflection) continue;
      if (first[size_t(n)] == -1) first[size_t(n)] = y;
      const int32_t s = 2 * first[size_t(n)] - y - 1;
      if (s >= 0) reflectRows_[size_t(y)][x] = picture.Row(s)[x];
    }
  }
  for (int32_t r = 0; r < Height; ++r) sourceRows_[size_t(r)] = reflectRows_[size_t(r)];
}

// Runs of neighbouring pixels of one area per row, so the frame loop picks its
// pixel routine once per run instead of once per pixel.
void TAnimEngine::BuildRuns() {
  runs_.clear();
  rowRuns_.assign(size_t(Height) + 1, 0);
  for (int32_t y = 0; y < Height; ++y) {
    rowRuns_[size_t(y)] = uint32_t(runs_.size());
    const int16_t* idx = IndexRow(y);
    int32_t x = 0;
    while (x < Width) {
      const int16_t a = idx[x];
      int32_t end = x + 1;
      while (end < Width && idx[end] == a) ++end;
      if (a >= 0) runs_.push_back(Run{x, end, a});
      x = end;
    }
  }
  rowRuns_[size_t(Height)] = uint32_t(runs_.size());
}

// ---------------------------------------------------------------------------
// SetWeather, Step and the overlays
// ---------------------------------------------------------------------------
void TAnimEngine::SetWeather(bool on) {
  WeatherOn = on;
  Snow.reset();
  Rain.reset();
  if (!on || !project_) return;
  // The weather is drawn on Composite; Prepare sized it only for a weather kind
  // above 0, and a frame must never come out empty.
  if (Composite.Width() != Width || Composite.Height() != Height) Composite.SetSize(Width, Height);
  const TWeatherParam& w = project_->Weather;
  if (w.Kind == kWeatherSnow) {
    Snow = std::make_unique<TSnow>(*services_.Random);
    Snow->Target = &Composite;
    Snow->SetCount(w.Count);
    Snow->Scatter();
  } else if (w.Kind == kWeatherRain) {
    Rain = std::make_unique<TRain>(*services_.Random);
    Rain->Target = &Composite;
    Rain->SetCount(w.Count);
    Rain->Scatter();
  }
}

void TAnimEngine::Step() {
  if (!prepared_) return;
  if (project_->Picture.Data() != preparedPixels_ || project_->Picture.Width() != Width ||
      project_->Picture.Height() != Height)
    throw std::logic_error("the project's picture changed after Prepare; Prepare again");

  const uint32_t now = services_.Time->Ticks();
  const uint32_t elapsed = now - LastTick;
  LastTick = now;

  WavePass();
  AdvancePhases(elapsed);
  if (!HasOverlay()) return;
  Composite.Assign(WaveImage);
  DrawObjects();
  if (WeatherOn) WeatherStep(elapsed);
  if (ShowClock) DrawClock();
}

void TAnimEngine::DrawObjects() {
  // Visible objects draw themselves onto Composite here, in list order, once the
  // object list holds drawable objects.
}

void TAnimEngine::WeatherStep(uint32_t elapsed) {
  const TWeatherParam& w = project_->Weather;
  if (w.Kind == kWeatherSnow && Snow) {
    Snow->Elapsed = int32_t(elapsed);
    Snow->FrameSpeed = Speed;
    Snow->SpeedStep = w.SpeedStep;
    Snow->Opacity = w.Opacity;
    Snow->Advance();
  } else if (w.Kind == kWeatherRain && Rain) {
    Rain->Elapsed = int32_t(elapsed);
    Rain->FrameSpeed = Speed;
    Rain->SpeedStep = w.SpeedStep;
    Rain->Length = w.Length;
    Rain->Opacity = w.Opacity;
    Rain->Angle = 180 - w.Angle;
    Rain->Advance();
  }
}

void TAnimEngine::DrawClock() {
  Bitmap32& frame = OutputBitmap();
  const TPoint at = Clock.CornerPosition(Width, Height);
  Clock.CaptureBackground(frame, at.x, at.y);
  const Bitmap32& face = Clock.Render(services_.Clock->Now());
  CopyRect(face, frame, at.x, at.y);
}

// ---------------------------------------------------------------------------
// The water effect
// ---------------------------------------------------------------------------
void TAnimEngine::WavePass() {
  offsetOfAngleFor_.fill(-1);
  for (size_t i = 0; i < 8; ++i) {
    const TWaveParam& w = *waves_[i];
    FrameArea& fa = frame_[i];
    // A Period of 0 would divide by zero on every frame and freeze the scene;
    // it is read as 360, the full cosine of the default record.
    const int32_t period = w.Period == 0 ? 360 : w.Period;
    fa.period = period < 0 ? uint32_t(0) - uint32_t(period) : uint32_t(period);
    fa.A = w.Amplitude;
    fa.F = w.Frequency / (360.0 / period);
    fa.perspective = w.Perspective != 0;
    if (fa.perspective) {
      fa.A = 0;
      const int32_t n = AreaBottom[i] - AreaTop[i];
      if (n == 0) {
        fa.dA = w.Amplitude;
        fa.dF = fa.F;
      } else {
        fa.dA = double(w.Amplitude) / n;
        fa.dF = fa.F / n;
      }
    }
    fa.columns = w.Style >= 2 && w.Style <= 5;
    fa.mirrored = w.Style == 2 || w.Style == 5;
    fa.jitterInRow = w.Style < 2;
    fa.ripple = w.Ripple != 0;
    fa.shift = w.HorizontalShift != 0;
    fa.anyJitter = anyJitter_[i];
  }

  for (int32_t y = 0; y < Height; ++y) {
    for (size_t i = 0; i < 8; ++i) {
      if (y < AreaTop[i] || y > AreaBottom[i]) continue;
      FrameArea& fa = frame_[i];
      if (fa.perspective) {
        fa.A = fa.A + fa.dA;
        fa.F = fa.F - 0.8 * fa.dF;
      }
      const int64_t t = RoundSat(double(Height - y) * fa.F * 360 / Height + Phase[i]);
      fa.V = RoundSat(fa.A * CosTable[CosIndex(t, fa.period)]);
      fa.S = RoundSat(fa.A * TableCos(t));
    }
    DisplaceRow(y);
  }
}

void TAnimEngine::DisplaceRow(int32_t y) {
  if (!prepared_ || y < 0 || y >= Height) return;
  for (uint32_t k = rowRuns_[size_t(y)]; k < rowRuns_[size_t(y) + 1]; ++k) DisplayRun(runs_[k], y);
}

// Chooses the pixel routine of a run. Without random offsets every pixel of a
// row-style run reads the same source row and writes its own row, which makes
// the run one shifted, masked copy.
void TAnimEngine::DisplayRun(const Run& run, int32_t y) {
  const FrameArea& fa = frame_[size_t(run.area)];
  if (fa.ripple && fa.columns) return ColumnRun(run, y);
  if (fa.anyJitter) return GeneralRun(run, y);

  const int16_t a = int16_t(run.area);
  const int32_t c = int32_t(Clamp64(y + (fa.ripple ? fa.V : 0), 0, Height - 1));
  const int64_t S = fa.shift ? fa.S : 0;
  const int16_t* idxD = IndexRow(y);
  const int16_t* idxC = IndexRow(c);
  const uint32_t* src = sourceRows_[size_t(c)];
  uint32_t* out = outRows_[size_t(y)];

  // Columns x - S left of the picture read column 0, right of it column W - 1.
  const int32_t lo = int32_t(Clamp64(S, run.x0, run.x1));
  const int32_t hi = int32_t(Clamp64(int64_t(Width) + S, lo, run.x1));
  if (run.x0 < lo && idxD[0] == a && idxC[0] == a) std::fill(out + run.x0, out + lo, src[0]);
  if (lo < hi) {
    const int32_t s = int32_t(S);
    MaskedCopy(out + lo, src + (lo - s), idxD + (lo - s), idxC + (lo - s), a, hi - lo);
  }
  if (hi < run.x1 && idxD[Width - 1] == a && idxC[Width - 1] == a) std::fill(out + hi, out + run.x1, src[Width - 1]);
}

// Column styles with Ripple: the wave runs along the row, so every pixel has its
// own source row (the random offsets play no part). The source rows of the run
// are worked out first in one pass of plain arithmetic, then the pixels are
// fetched.
void TAnimEngine::ColumnRun(const Run& run, int32_t y) {
  const size_t a = size_t(run.area);
  const FrameArea& fa = frame_[a];
  const int32_t n = run.x1 - run.x0;
  const int32_t lastCol = Width - 1;
  // The wave's column index runs from xFirst in steps of +1 or -1.
  const int32_t xFirst = fa.mirrored ? lastCol - run.x0 : run.x0;
  const int32_t xLast = fa.mirrored ? lastCol - (run.x1 - 1) : run.x1 - 1;
  const double reach =
      std::max(std::abs(double(xFirst)), std::abs(double(xLast))) * std::fabs(fa.F) + 2 + std::fabs(double(Phase[a]));
  // The fast pass keeps the rounded phase, the amplitude and the period well
  // inside 32 bits; anything beyond takes the pixel-by-pixel route.
  if (!(reach < 0x1p30) || !(std::fabs(fa.A) < 0x1p30) || fa.period >= (1u << 29)) return GeneralRun(run, y);
  int32_t* angles = runAngles_.data();
  const int32_t xStep = fa.mirrored ? -1 : 1, period = int32_t(fa.period);
  const double hy = Height - y / 2.0;
  // One table of source offsets per area and row, shared by the area's runs in
  // it: one per angle, and for a period up to 360 its first period three
  // times over, so the loose remainders index it directly.
  int32_t* offsetOf = offsetOfAngle_[a].data();
  if (offsetOfAngleFor_[a] != y) {
    SourceOffsetsByAngle(offsetOf, CosTable.data(), fa.A, y, Height - 1, Width);
    if (period <= 360)
      for (int32_t k = period; k < 3 * period; k += period)
        std::copy(offsetOf, offsetOf + std::min(period, 3 * period - k), offsetOf + k);
    offsetOfAngleFor_[a] = y;
  }
  if (period <= 360) {
    ColumnCosIndices<false>(angles, n, xFirst, xStep, fa.F, hy, Height, Phase[a], period);
  } else {
    ColumnCosIndices<true>(angles, n, xFirst, xStep, fa.F, hy, Height, Phase[a], period);
    WrapAngles(angles, n);
  }

  // Source columns x - S left of the picture read column 0, right of it
  // column W - 1; in between they follow x.
  const int64_t S = fa.shift ? fa.S : 0;
  const int32_t lo = int32_t(Clamp64(S, run.x0, run.x1));
  const int32_t hi = int32_t(Clamp64(int64_t(Width) + S, lo, run.x1));
  uint32_t* out = outRows_[size_t(y)];
  const int16_t* indexY = IndexRow(y);
  const uint32_t* srcY = sourceRows_[size_t(y)];
  const int16_t area = int16_t(run.area);
  const int32_t x0 = run.x0;
  if (x0 < lo) FetchRun<false>(out + x0, angles, offsetOf, lo - x0, 0, 0, indexY, srcY, area);
  if (lo < hi) {
    if (S == 0)
      FetchRun<true>(out + lo, angles + (lo - x0), offsetOf, hi - lo, lo, 1, indexY, srcY, area);
    else
      FetchRun<false>(out + lo, angles + (lo - x0), offsetOf, hi - lo, lo - int32_t(S), 1, indexY, srcY, area);
  }
  if (hi < run.x1) FetchRun<false>(out + hi, angles + (hi - x0), offsetOf, run.x1 - hi, lastCol, 0, indexY, srcY, area);
}

// Every rule of a pixel spelled out: the random offsets move the source row and,
// for the row styles, the destination row too.
void TAnimEngine::GeneralRun(const Run& run, int32_t y) {
  const size_t a = size_t(run.area);
  const FrameArea& fa = frame_[a];
  const int16_t area = int16_t(run.area);
  const int32_t* jitter = Jitter[a].data();
  const double F = fa.F, A = fa.A, H = Height, hy = Height - y / 2.0, phase = Phase[a];
  const int64_t S = fa.shift ? fa.S : 0;
  const int32_t lastRow = Height - 1, lastCol = Width - 1;
  const bool columnWave = fa.ripple && fa.columns;
  const int64_t rowV = fa.ripple ? fa.V : 0;
  auto pixel = [&](int32_t x) {
    const int64_t j = jitter[x];
    const int64_t r = fa.jitterInRow ? j : 0;
    int64_t c;
    if (columnWave) {
      const int32_t xx = fa.mirrored ? lastCol - x : x;
      const int64_t u = RoundFast(xx * F / 2 * hy / H + phase);
      c = y + RoundFast(A * CosTable[CosIndex(u, fa.period)]);
    } else {
      // Ripple on: y + V - r; off: y - j. For the row styles r = j.
      c = fa.ripple ? y + rowV - r : y - j;
    }
    const size_t cc = size_t(Clamp64(c, 0, lastRow));
    const size_t d = size_t(Clamp64(y - r, 0, lastRow));
    const size_t e = size_t(S == 0 ? x : Clamp64(x - S, 0, lastCol));
    if (indexRows_[d][e] == area && indexRows_[cc][e] == area) outRows_[d][x] = sourceRows_[cc][e];
  };
  const int32_t most = jitterMax_[a];
  if (columnWave || most >= kJitterTable) {
    for (int32_t x = run.x0; x < run.x1; ++x) pixel(x);
    return;
  }
  // Without a column wave both rows of a pixel depend only on its column's
  // offset j: look them up per j, as pixels from row y (every bitmap and the
  // area index store their rows one after the other).
  std::array<ptrdiff_t, kJitterTable> destOf, sourceOf;
  for (int32_t j = 0; j <= most; ++j) {
    const int64_t r = fa.jitterInRow ? j : 0;
    const int64_t c = fa.ripple ? y + rowV - r : y - j;
    destOf[size_t(j)] = ptrdiff_t(Clamp64(y - r, 0, lastRow) - y) * Width;
    sourceOf[size_t(j)] = ptrdiff_t(Clamp64(c, 0, lastRow) - y) * Width;
  }
  const int16_t* indexY = IndexRow(y);
  const uint32_t* srcY = sourceRows_[size_t(y)];
  uint32_t* outY = outRows_[size_t(y)];
  if (S == 0 && most < kJitterPasses && AllAtMost(jitter + run.x0, run.x1 - run.x0, uint32_t(most))) {
    // A few offsets: one masked copy of the whole run per offset, each pixel
    // taken in the pass of its own offset (no pixel is written twice, and the
    // source is never written).
    const ptrdiff_t x0 = run.x0;
    for (int32_t j = 0; j <= most; ++j) {
      const ptrdiff_t d = destOf[size_t(j)], c = sourceOf[size_t(j)];
      MaskedCopyAtOffset(outY + d + x0, srcY + c + x0, indexY + d + x0, indexY + c + x0, jitter + x0, j, area,
                         run.x1 - run.x0);
    }
    return;
  }
  for (int32_t x = run.x0; x < run.x1; ++x) {
    const uint32_t j = uint32_t(jitter[x]);
    // An offset written into Jitter after Prepare takes the long way.
    if (j > uint32_t(most)) {
      pixel(x);
      continue;
    }
    const ptrdiff_t e = S == 0 ? x : ptrdiff_t(Clamp64(x - S, 0, lastCol));
    const ptrdiff_t d = destOf[j], c = sourceOf[j];
    if (indexY[d + e] == area && indexY[c + e] == area) outY[d + x] = srcY[c + e];
  }
}

void TAnimEngine::AdvancePhases(uint32_t elapsed) {
  for (size_t i = 0; i < 8; ++i) {
    if (!waves_[i]) continue;  // no project attached yet
    const TWaveParam& w = *waves_[i];
    // WaveSpeed x elapsed is a 32-bit product; it wraps instead of overflowing.
    const int32_t product = int32_t(uint32_t(w.WaveSpeed) * elapsed);
    const int64_t delta = RoundSat(product / 50.0 * (Speed / 100.0));
    // The phases are 32-bit and never reduced; they wrap the same way.
    const bool falling = w.Style == 0 || w.Style == 4 || w.Style == 5;
    const uint32_t p = uint32_t(Phase[i]);
    Phase[i] = int32_t(falling ? p - uint32_t(uint64_t(delta)) : p + uint32_t(uint64_t(delta)));
  }
}

}  // namespace lumora
