// Unpacking the package appended to the running executable into its working
// folder, and removing the extracted files again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "package/uQVProject.h"

namespace lumora {

struct UnpackedPackage {
  std::string WorkingFolder;              // ends with "/"
  std::vector<std::string> PackageFiles;  // WorkingFolder + "Res" + i of the header
  std::string ProjectFile;                // PackageFiles[1], or empty
  // Read by the play window's variant only.
  bool Music = false;
  std::string MusicFile;  // already pointed into WorkingFolder
  int32_t MusicVolume = 100;
  int32_t SoundVolume = 100;
};

enum class UnpackVariant { Window, Dialog };

// The private per-user temporary folder (created on demand, mode 0700), with a
// trailing "/". Throws std::runtime_error when it cannot be made safe.
std::string PrivateTempFolder();

// PrivateTempFolder() + the executable's file name + "/".
std::string WorkingFolderFor(const std::string& exePath);

// Extracts the package of exePath, loads project from it and points its sound and
// object file names into the working folder. Throws when the working folder
// cannot be created; a missing or damaged package only leaves the project empty.
UnpackedPackage UnpackPackage(const std::string& exePath, TProject& project,
                              UnpackVariant variant = UnpackVariant::Window);

// Loads a project from a package (its project entry, read through a private
// temporary copy that is removed again) or from a bare project file. Returns the
// project's load result; never throws.
bool LoadProjectFrom(const std::string& path, TProject& project);

// Deletes every file of PackageFiles, then the working folder. Throws when the
// folder cannot be removed (for example, when files not listed are left in it).
void RemovePackageFiles(const UnpackedPackage& package);

}  // namespace lumora
