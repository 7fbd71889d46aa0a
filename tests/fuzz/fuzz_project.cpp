// Fuzz target: the project file reader, the area mask decoder and the JPEG
// decoder, as a project load runs them.
#include "package/uFileIO.h"
#include "package/uQVProject.h"
#include "platform/Jpeg.h"
#include "tests/fuzz/FuzzFiles.h"

namespace {

// Sizes within the program's limits can still need a gigabyte; the fuzzer looks
// for faults, not for slow allocations, so it stops at a few megapixels.
constexpr int64_t kFuzzPixels = int64_t(4) << 20;

bool SmallJpeg(const std::vector<uint8_t>& jpeg) {
  if (jpeg.empty()) return true;
  int32_t w = 0, h = 0;
  try {
    lumora::JpegSize(jpeg.data(), jpeg.size(), w, h);
  } catch (const std::exception&) {
    return true;  // the decoder will refuse it as well
  }
  return int64_t(w) * h <= kFuzzPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  const std::string path = fuzz::WriteInput(data, size, "project.qvp");
  TFileLoader loader;
  try {
    loader.Load(path);
  } catch (const std::exception&) {
    return 0;
  }
  const auto& mask = loader.MaskRuns;
  const bool smallMask = mask.size() < 2 || int64_t(std::max(mask[0], 0)) * std::max(mask[1], 0) <= kFuzzPixels;
  if (!smallMask || !SmallJpeg(loader.PictureImage) || !SmallJpeg(loader.ExtraImage)) return 0;
  TProject project;
  const bool ok = project.Load(path);
  if (ok) {
    if (project.PictureWidth != project.Picture.Width() || !project.LegacySound.empty()) __builtin_trap();
    for (int32_t y = 0; y < project.Picture.Height(); ++y)
      for (int32_t x = 0; x < project.Picture.Width(); ++x)
        if (project.Picture.At(x, y) >> 24 != 0) __builtin_trap();
  }
  return 0;
}
