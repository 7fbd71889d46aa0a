// Working folder and unpacking of the appended package.
#include "package/PackageFolder.h"

#include <stdexcept>

namespace lumora {

std::string PrivateTempFolder() { throw std::runtime_error("not available yet"); }
std::string WorkingFolderFor(const std::string&) { throw std::runtime_error("not available yet"); }
UnpackedPackage UnpackPackage(const std::string&, TProject&, UnpackVariant) {
  throw std::runtime_error("not available yet");
}
bool LoadProjectFrom(const std::string& path, TProject& project) { return project.Load(path); }
void RemovePackageFiles(const UnpackedPackage&) {}

}  // namespace lumora
