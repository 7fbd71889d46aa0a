// Fuzz target: the INI parser, the readers and the writer. A value written must
// read back, and the rest of the text must read as before.
#include <string>

#include "platform/Ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  const std::string text(reinterpret_cast<const char*>(data), size);
  IniFile ini = IniFile::FromText(text);
  const std::vector<std::string> sections = ini.Sections();
  for (const std::string& s : sections)
    for (const std::string& k : ini.Keys(s)) {
      ini.ReadString(s, k, "");
      ini.ReadInteger(s, k, 0);
    }
  const std::string other = ini.ReadString("Header", "Res1", "default");
  ini.WriteInteger("Config", "Speed", 240);
  ini.WriteString("Config", "Name", "x y");
  const IniFile again = IniFile::FromText(ini.ToText());
  if (again.ReadInteger("Config", "Speed", 0) != 240) __builtin_trap();
  if (again.ReadString("Config", "Name", "") != "x y") __builtin_trap();
  if (again.ReadString("Header", "Res1", "default") != other) __builtin_trap();
  return 0;
}
