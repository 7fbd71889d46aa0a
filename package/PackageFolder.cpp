// Unpacking the package appended to an executable into its working folder,
// loading the project from there, and removing the extracted files again.
#include "package/PackageFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "package/uProjectExtractor.h"
#include "platform/Files.h"
#include "platform/Ini.h"

namespace lumora {

namespace {

constexpr char kHeaderName[] = "QVHeader.dat";

}  // namespace

std::string PrivateTempFolder() { return PrivateTempFolderPath(); }

std::string WorkingFolderFor(const std::string& exePath) {
  return PrivateTempFolder() + FileNamePart(exePath) + "/";
}

UnpackedPackage UnpackPackage(const std::string& exePath, TProject& project, UnpackVariant variant) {
  UnpackedPackage out;
  out.WorkingFolder = WorkingFolderFor(exePath);
  EnsurePrivateFolder(out.WorkingFolder);

  // Files left by an earlier run that ended abruptly must not stand in for
  // entries this package does not have: each is removed before extraction.
  const std::string headerPath = out.WorkingFolder + kHeaderName;
  ::unlink(headerPath.c_str());
  ExtractEntries(exePath, {headerPath});
  const IniFile header = IniFile::FromFile(headerPath);
  const int32_t n = header.ReadInteger("Header", "ResCount", 0);
  // A name that is not a plain file name would reach outside the working folder:
  // its entry is not extracted, and its place in the list stays empty so the
  // other entries keep their numbers (and clean-up never touches such a path).
  for (int32_t i = 0; i < n; ++i) {
    const std::string name = header.ReadString("Header", "Res" + std::to_string(i), "");
    out.PackageFiles.push_back(IsPlainFileName(name) ? out.WorkingFolder + name : std::string());
    // The header cannot list more entries than it has lines; stop a count that
    // claims otherwise before the list grows without end.
    if (i >= 65536 && !header.HasKey("Header", "Res" + std::to_string(i))) break;
  }
  for (const std::string& file : out.PackageFiles)
    if (!file.empty()) ::unlink(file.c_str());
  ExtractEntries(exePath, out.PackageFiles);

  if (variant == UnpackVariant::Window) {
    out.Music = header.ReadBool("Header", "Music", false);
    out.MusicFile = header.ReadString("Header", "MusicFile", "");
    out.MusicVolume = header.ReadInteger("Header", "MusicVolume", 100);
    out.SoundVolume = header.ReadInteger("Header", "SoundVolume", 100);
    out.MusicFile = out.WorkingFolder + "music" + FileExtension(out.MusicFile);
  }

  out.ProjectFile = out.PackageFiles.size() >= 2 ? out.PackageFiles[1] : std::string();
  // With no project file the load fails as for a missing file: the project starts empty.
  project.Load(out.ProjectFile);

  for (int32_t i = 0; i < project.SoundCount(); ++i) {
    TSoundSlot& slot = project.SoundSlots[size_t(i)];
    slot.SetFileName(out.WorkingFolder + "sound" + std::to_string(i) + FileExtension(slot.FileName()));
  }
  // Object pictures are pointed into the folder once the objects exist.
  return out;
}

void RemovePackageFiles(const UnpackedPackage& package) {
  for (const std::string& file : package.PackageFiles)
    if (!file.empty()) ::unlink(file.c_str());
  std::string folder = package.WorkingFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return;
  if (::rmdir(folder.c_str()) != 0 && errno != ENOENT)
    throw std::runtime_error("Cannot remove folder " + folder + ": " + std::strerror(errno));
}

bool LoadProjectFrom(const std::string& path, TProject& project) {
  try {
    int32_t offset = 0, count = 0;
    if (!FindContainer(path, offset, count)) return project.Load(path);
    // The project entry goes through a private temporary copy of its own, so
    // nothing else can see or replace it while it is read.
    std::string temp = PrivateTempFolder() + "~QVTemp-XXXXXX";
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.Valid()) return false;
    fd.Reset();
    struct Remove {
      std::string path;
      ~Remove() { ::unlink(path.c_str()); }
    } remove{temp};
    ExtractEntries(path, {std::string(), temp});
    return project.Load(temp);
  } catch (...) {
    return false;
  }
}

}  // namespace lumora
