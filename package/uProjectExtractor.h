// The container of files appended to an executable: finding it and copying its
// entries out into files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

// Finds the container in the file at path. On success sets Offset (the file
// position just past the marker, where the entry count is stored) and Count.
// Never throws; a file that cannot be read has no container.
bool FindContainer(const std::string& path, int32_t& Offset, int32_t& Count);

// Writes entry j into Names[j] for every j below both Names.size() and the
// count. Never throws; see the notes in the implementation for damaged input.
void ExtractEntries(const std::string& path, const std::vector<std::string>& Names);

}  // namespace lumora
