// TAnimEngine: frame pipeline.
#include "engine/uAnimEngine.h"

namespace lumora {

TAnimEngine::TAnimEngine(const EngineServices& services) : services_(services) {}
TAnimEngine::~TAnimEngine() = default;

void TAnimEngine::AssignProject(TProject& project) { project_ = &project; }

void TAnimEngine::Prepare() {
  if (!project_) return;
  Width = project_->Picture.Width();
  Height = project_->Picture.Height();
  waveImage_.Assign(project_->Picture);
}

void TAnimEngine::SetWeather(bool) {}
void TAnimEngine::Step() {}
Bitmap32& TAnimEngine::OutputBitmap() { return waveImage_; }

}  // namespace lumora
