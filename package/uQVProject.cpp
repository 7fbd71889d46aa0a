// TProject: loading a project file into the scene model.
#include "package/uQVProject.h"

namespace lumora {

TProject::TProject() { CreateParts(); }

void TProject::FreeParts() {
  Objects.Clear();
  Weather = TWeatherParam{};
  Picture = Bitmap32();
  ExtraPicture = Bitmap32();
  AreaBitmap = Bitmap32();
  Waves.fill(TWaveParam{});
}

void TProject::CreateParts() { FreeParts(); }

int32_t TProject::SoundCount() const {
  for (int32_t i = 0; i < 8; ++i)
    if (SoundSlots[static_cast<size_t>(i)].NameLength == 0) return i;
  return 8;
}

bool TProject::Load(const std::string&) { return false; }  // the reader lands with the package work

void TProject::ParseExtraInfo(const std::string&) {}

}  // namespace lumora
