// Scene descriptions: the INI file a scene author writes by hand, turned into a
// project file and the entries of a package.
//
//   [Scene]      Title Description Picture ExtraPicture AreaMap Size=WxH Quality LegacySound
//   [Wave0..7]   Amplitude Frequency WaveSpeed Style HorizontalShift Ripple Perspective
//                Period RandomRange Reflection
//   [Weather]    Kind Count SpeedStep Angle Length Opacity
//   [Sound0..7]  File Mode Seconds1 Seconds2
//   [Audio]      Music MusicFile MusicVolume SoundVolume
//   [Objects]    File (the objects text; object pictures as its Filename keys name them)
//   [BuildScr] [BuildExe]   copied into the build options
//
// Paths are relative to the scene file; " ;" starts a comment inside a value.
#pragma once

#include <string>
#include <vector>

#include "tools/pack/PackWriter.h"

namespace lumora::pack {

struct PackageEntry {
  std::string name;   // the header's "Res" + i
  std::string bytes;  // the entry's content
};

struct Scene {
  ProjectData project;
  std::vector<PackageEntry> media;  // music, sounds, object pictures, in header order
  bool music = false;
  std::string musicFile;  // the header's "MusicFile": the music's file name
  int32_t musicVolume = 100;
  int32_t soundVolume = 100;
};

// Reads a scene description and everything it names. Throws std::runtime_error
// naming the file, section and key at fault.
Scene ReadScene(const std::string& scenePath);

// The package header text for a scene whose project entry is projectName.
std::string HeaderText(const Scene& scene, const std::string& projectName);

// Every container entry of the package: header, project, media.
std::vector<std::string> PackageEntries(const Scene& scene);

}  // namespace lumora::pack
