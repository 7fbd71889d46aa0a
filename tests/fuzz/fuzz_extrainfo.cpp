// Fuzz target: the build options text (CommaText lines read as INI text).
#include <string>

#include "package/uQVProject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TProject project;
  project.ParseExtraInfo(text);
  // Every item comes from the text, so no item can be longer than it.
  for (const std::string& line : SplitCommaText(text))
    if (line.size() > text.size()) __builtin_trap();
  return 0;
}
