// Settings file reader and writer.
#include "ui/Settings.h"

#include <stdexcept>

namespace lumora {

std::string SettingsPathFor(const std::string&) { throw std::runtime_error("not available yet"); }
Settings ReadWindowSettings(const std::string&, bool headerMusic) {
  Settings s;
  s.Music = headerMusic;
  return s;
}
Settings ReadDialogSettings(const std::string&) { return Settings{}; }
void WriteSettings(const std::string&, const Settings&) { throw std::runtime_error("not available yet"); }

}  // namespace lumora
