// Writing what the engine reads: project files, area masks, package headers and
// the container appended to an engine copy. Only the packer links this; the
// engine itself never carries the stored form of the container marker.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "package/uCommonConst.h"
#include "platform/Bitmap32.h"

namespace lumora::pack {

// Everything a project file holds, in the file's order.
struct ProjectData {
  std::string Title;
  std::string Description;
  std::vector<uint8_t> ExtraImage;  // JPEG, may be empty
  std::array<TWaveParam, 8> Waves;
  std::vector<int32_t> AreaMask;  // width, height, runs
  std::vector<uint8_t> Picture;   // JPEG
  std::string LegacySound;
  TWeatherParam Weather{};
  std::array<TSoundSlot, 8> SoundSlots{};
  std::string ObjectsText;
  std::string ExtraInfoText;

  ProjectData() { Waves.fill(TWaveParam::Defaults()); }
};

// The whole project file: every field, with the four extra wave records.
std::string ProjectFileBytes(const ProjectData& project);

// Run-length codes a bitmap of colour indexes 0..6 (one per pixel) as the area
// mask: width, height, then runs of count * 10 + index. Long runs are split so
// no value overflows.
std::vector<int32_t> EncodeAreaMask(const std::vector<uint8_t>& indexes, int32_t width, int32_t height);

// The build options text: the lines joined by commas, each quoted when it holds
// a blank, a comma or a quote.
std::string JoinCommaText(const std::vector<std::string>& lines);

// The container: the stored marker, the count, then each entry with its size.
std::string ContainerBytes(const std::vector<std::string>& entries);

}  // namespace lumora::pack
