// Fuzz target: the container search and the extraction of entries.
#include <unistd.h>

#include "package/uProjectExtractor.h"
#include "tests/fuzz/FuzzFiles.h"

// Writes the input to a scratch file, checks the container search, then extracts entries.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  const std::string path = fuzz::WriteInput(data, size, "carrier");
  int32_t offset = -1, count = -1;
  const bool found = FindContainer(path, offset, count);
  // A found container must start at offset 13 or later and not past the input's end; otherwise
  // trap.
  if (found && (offset < 13 || size_t(offset) > size)) __builtin_trap();
  // The empty middle name covers a blank target path, so only entries 0 and 2 are unlinked
  // afterwards.
  const std::vector<std::string> names = {fuzz::ScratchFolder() + "e0", "", fuzz::ScratchFolder() + "e2"};
  ExtractEntries(path, names);
  ::unlink(names[0].c_str());
  ::unlink(names[2].c_str());
  return 0;
}
