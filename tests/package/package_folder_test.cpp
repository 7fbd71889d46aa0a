// Unpacking a package into its working folder and removing it again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "package/PackageFolder.h"
#include "tests/package/TestFiles.h"
#include "tools/pack/PackWriter.h"

namespace lumora {
namespace {

using test::ScratchDir;

std::string ProjectWithSlots(const std::vector<std::string>& names) {
  // A minimal project with one sound slot of mode 1 for each given name, encoded as a project
  // file.
  pack::ProjectData p;
  p.Title = "T";
  p.AreaMask = {0, 0};
  for (size_t i = 0; i < names.size(); ++i) {
    p.SoundSlots[i].SetFileName(names[i]);
    p.SoundSlots[i].Mode = 1;
  }
  return pack::ProjectFileBytes(p);
}

std::string MakeExe(const ScratchDir& dir, const std::string& name, const std::vector<std::string>& entries) {
  const std::string path = dir / name;
  // The container follows a plain "ENGINE" prefix, so its offset is 6 + 13.
  test::WriteFile(path, "ENGINE" + pack::ContainerBytes(entries));
  return path;
}

TEST(UnpackPackage, WorkedExampleAndCleanUp) {
  ScratchDir dir;
  const std::string header =
      "[Header]\nResCount=3\nRes0=QVHeader.dat\nRes1=scene.qvp\nRes2=sound0.wav\nMusicFile=Theme.MP3\n";
  // The entries are the header, the project (whose single slot names a Windows path) and the sound
  // bytes.
  const std::string exe = MakeExe(dir, "Lake.scr", {header, ProjectWithSlots({"C:\\Sounds\\Birds.wav"}), "RIFF"});
  TProject project;
  const UnpackedPackage u = UnpackPackage(exe, project);
  // The working folder is the executable's file name inside the private temporary folder.
  const std::string folder = dir.Runtime() + "Lake.scr/";
  EXPECT_EQ(u.WorkingFolder, folder);
  EXPECT_EQ(u.ProjectFile, folder + "scene.qvp");
  ASSERT_EQ(u.PackageFiles.size(), 3u);
  EXPECT_EQ(project.Title, "T");
  // The slot's Windows path is replaced by the extracted copy, named by its slot number with the
  // extension kept.
  EXPECT_EQ(project.SoundSlots[0].FileName(), folder + "sound0.wav");
  EXPECT_EQ(test::ReadFile(folder + "sound0.wav"), "RIFF");
  // The music name takes only the extension of the header's MusicFile; Music itself stays off
  // without a Music key.
  EXPECT_EQ(u.MusicFile, folder + "music.MP3");
  EXPECT_FALSE(u.Music);
  EXPECT_EQ(u.MusicVolume, 100);
  EXPECT_EQ(u.SoundVolume, 100);
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The working folder is only accessible to its owner.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  RemovePackageFiles(u);
  EXPECT_FALSE(test::Exists(folder));
}

TEST(UnpackPackage, HeaderValuesAndSlotRenaming) {
  ScratchDir dir;
  const std::string header =
      "[Header]\nResCount=2\nRes0=QVHeader.dat\nRes1=p.qvp\nMusic=1\nMusicVolume=40\nSoundVolume=$20\n";
  const std::string exe = MakeExe(dir, "Demo", {header, ProjectWithSlots({"a.wav", "b", "", "late.wav"})});
  TProject project;
  const UnpackedPackage u = UnpackPackage(exe, project);
  EXPECT_TRUE(u.Music);
  // Without a MusicFile key, the music name gets no extension.
  EXPECT_EQ(u.MusicFile, u.WorkingFolder + "music");
  EXPECT_EQ(u.MusicVolume, 40);
  // "$20" is hexadecimal, so 0x20 gives 32.
  EXPECT_EQ(u.SoundVolume, 32);
  // Counting stops at the empty slot 2, so slot 3 is neither counted nor renamed.
  EXPECT_EQ(project.SoundCount(), 2);
  EXPECT_EQ(project.SoundSlots[0].FileName(), u.WorkingFolder + "sound0.wav");
  // A name without an extension gives a slot file without one.
  EXPECT_EQ(project.SoundSlots[1].FileName(), u.WorkingFolder + "sound1");
  EXPECT_EQ(project.SoundSlots[2].FileName(), "");
  EXPECT_EQ(project.SoundSlots[3].FileName(), "late.wav");
  RemovePackageFiles(u);
}

TEST(UnpackPackage, DialogVariantReadsNoMusicKeys) {
  ScratchDir dir;
  const std::string header = "[Header]\nResCount=2\nRes0=QVHeader.dat\nRes1=p.qvp\nMusic=1\nMusicVolume=40\n";
  const std::string exe = MakeExe(dir, "Demo.scr", {header, ProjectWithSlots({})});
  TProject project;
  // The dialog variant ignores the music keys, so the header's Music=1 and volume 40 have no
  // effect.
  const UnpackedPackage u = UnpackPackage(exe, project, UnpackVariant::Dialog);
  EXPECT_FALSE(u.Music);
  EXPECT_EQ(u.MusicFile, "");
  EXPECT_EQ(u.MusicVolume, 100);
  EXPECT_EQ(project.Title, "T");
  RemovePackageFiles(u);
}

TEST(UnpackPackage, OnlyTheHeaderListed) {
  ScratchDir dir;
  // ResCount=1 lists only the header, so the second entry is never extracted or loaded.
  const std::string exe = MakeExe(dir, "One.scr", {"[Header]\nResCount=1\nRes0=QVHeader.dat\n", "ignored"});
  TProject project;
  const UnpackedPackage u = UnpackPackage(exe, project);
  EXPECT_EQ(u.ProjectFile, "");
  EXPECT_TRUE(project.Picture.Empty());
  RemovePackageFiles(u);
  EXPECT_FALSE(test::Exists(u.WorkingFolder));
}

TEST(UnpackPackage, StaleFilesOfAnEarlierRunAreNotUsed) {
  ScratchDir dir;
  const std::string folder = dir.Runtime() + "Stale.scr/";
  // Files from an earlier run are placed in the working folder beforehand.
  std::filesystem::create_directory(folder);
  test::WriteFile(folder + "QVHeader.dat", "[Header]\nResCount=2\nRes0=QVHeader.dat\nRes1=old.qvp\n");
  test::WriteFile(folder + "old.qvp", ProjectWithSlots({}));
  test::WriteFile(folder + "p.qvp", ProjectWithSlots({}));
  // No container at all: the old header must not be read.
  test::WriteFile(dir / "Stale.scr", "an engine without a package");
  TProject a;
  // Without a container, nothing is extracted and the stale header is not read.
  EXPECT_TRUE(UnpackPackage(dir / "Stale.scr", a).PackageFiles.empty());
  EXPECT_TRUE(a.Title.empty());
  // A header that lists a project the container does not hold: no old copy is loaded.
  MakeExe(dir, "Stale.scr", {"[Header]\nResCount=2\nRes0=QVHeader.dat\nRes1=p.qvp\n"});
  TProject b;
  const UnpackedPackage u = UnpackPackage(dir / "Stale.scr", b);
  // The project path is still reported, but the stale p.qvp is not loaded, because the title stays
  // empty.
  EXPECT_EQ(u.ProjectFile, folder + "p.qvp");
  EXPECT_TRUE(b.Title.empty());
}

TEST(UnpackPackage, NoContainerLeavesAnEmptyProject) {
  ScratchDir dir;
  test::WriteFile(dir / "bare", "just an engine");
  TProject project;
  const UnpackedPackage u = UnpackPackage(dir / "bare", project);
  EXPECT_TRUE(u.PackageFiles.empty());
  EXPECT_EQ(u.ProjectFile, "");
  // With no listed files, removal must not throw.
  RemovePackageFiles(u);
}

TEST(UnpackPackage, NamesThatAreNotPlainFileNamesAreNotExtracted) {
  ScratchDir dir;
  const std::string header =
      "[Header]\nResCount=6\nRes0=QVHeader.dat\nRes1=p.qvp\nRes2=../escape\nRes3=..\nRes4=a\\b\nRes5=fine\n";
  const std::string exe =
      MakeExe(dir, "Evil.scr", {header, ProjectWithSlots({}), "bad", "bad", "bad", "good"});
  TProject project;
  const UnpackedPackage u = UnpackPackage(exe, project);
  EXPECT_FALSE(test::Exists(dir.Runtime() + "escape"));
  // A refused name leaves an empty entry in PackageFiles, at the same index as its resource.
  EXPECT_EQ(u.PackageFiles[2], "");
  EXPECT_EQ(u.PackageFiles[3], "");
  EXPECT_EQ(u.PackageFiles[4], "");
  // The entries after the refused ones are still extracted under their own names.
  EXPECT_EQ(test::ReadFile(u.WorkingFolder + "fine"), "good");
  EXPECT_EQ(project.Title, "T");
  RemovePackageFiles(u);
  EXPECT_FALSE(test::Exists(u.WorkingFolder));
}

TEST(UnpackPackage, LeftoverFilesMakeTheRemovalFail) {
  ScratchDir dir;
  // Res0 names another file, so the header stays behind in the folder.
  const std::string exe = MakeExe(dir, "Left.scr", {"[Header]\nResCount=2\nRes0=h.dat\nRes1=p.qvp\n", ProjectWithSlots({})});
  TProject project;
  const UnpackedPackage u = UnpackPackage(exe, project);
  // Removal throws when the folder cannot be emptied, instead of leaving it silently.
  EXPECT_THROW(RemovePackageFiles(u), std::runtime_error);
}

TEST(UnpackPackage, RefusesAWorkingFolderThatIsASymbolicLink) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "elsewhere");
  // The working folder's path is made a link to another folder before unpacking.
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir.Runtime() + "Link.scr");
  const std::string exe = MakeExe(dir, "Link.scr", {"[Header]\nResCount=1\nRes0=QVHeader.dat\n"});
  TProject project;
  EXPECT_THROW(UnpackPackage(exe, project), std::runtime_error);
  // The link's target must stay untouched.
  EXPECT_FALSE(test::Exists(dir / "elsewhere/QVHeader.dat"));
}

TEST(LoadProjectFrom, PackageAndBareFileAndNeither) {
  ScratchDir dir;
  const std::string project = ProjectWithSlots({"x.wav"});
  // The header has no ResCount; the project is the second entry.
  const std::string exe = MakeExe(dir, "P.scr", {"[Header]\n", project});
  test::WriteFile(dir / "bare.qvp", project);
  test::WriteFile(dir / "junk", "nothing here");
  TProject a, b, c;
  EXPECT_TRUE(LoadProjectFrom(exe, a));
  // The slot name is kept as stored, since nothing is unpacked into a working folder.
  EXPECT_EQ(a.SoundSlots[0].FileName(), "x.wav");
  EXPECT_TRUE(LoadProjectFrom(dir / "bare.qvp", b));
  EXPECT_FALSE(LoadProjectFrom(dir / "junk", c));
  EXPECT_FALSE(test::Exists(dir.Runtime() + "P.scr"));  // the working folder is not touched
  // The private copy is gone again.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Runtime()));
}

TEST(PrivateTempFolder, FallsBackWhenTheRuntimeFolderIsNotPrivate) {
  ScratchDir dir;
  ::chmod(dir.Runtime().c_str(), 0755);
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string saved = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", dir.Path().c_str(), 1);
  const std::string folder = PrivateTempFolder();
  // TMPDIR is restored before the checks, so a failed check cannot leave it changed for later
  // tests.
  if (oldTmp) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_EQ(folder, dir.Path() + "/lumora-" + std::to_string(::getuid()) + "/");
  struct stat st {};
  // lstat checks the fallback path itself, so a link would not pass for a directory.
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PrivateTempFolder, RefusesASymbolicLink) {
  ScratchDir dir;
  ::chmod(dir.Runtime().c_str(), 0755);
  std::filesystem::create_directory(dir / "target");
  // A link already sits at the fallback folder's exact name.
  std::filesystem::create_directory_symlink(dir / "target", dir / ("lumora-" + std::to_string(::getuid())));
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string saved = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", dir.Path().c_str(), 1);
  EXPECT_THROW(PrivateTempFolder(), std::runtime_error);
  // Restored after the check, since EXPECT_THROW does not stop the test.
  if (oldTmp) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace lumora
