// Start-up's reading of the command line: the switch, the window number, the
// mode, and the X11 host's own arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumora {

enum class RunMode { Password, Preview, Play, Configure, Nothing };

// Upper-cases the letters a to z only; every other byte stays as it is.
std::string UpperAZ(std::string text);

// The first argument upper-cased and cut to its first two characters.
std::string SwitchOf(const std::string& firstArg);

// What a run does for switch (already cut) on an executable whose extension is
// ".EXE" (exeExtension) or not.
RunMode ModeFor(const std::string& Switch, bool exeExtension);

// The standard text-to-integer conversion: optional leading blanks and sign, then
// decimal digits, or hexadecimal digits after "$" or "0X"/"0x"; 32-bit signed.
// Throws std::runtime_error "'<text>' is not a valid integer value" otherwise.
int32_t StrToInt(const std::string& text);

// A window id as the X11 host writes it: "0x" and hexadecimal digits, or decimal.
std::optional<uint64_t> ParseWindowId(const std::string& text);

// The X11 host's request to play inside its window: "-root" (the window of
// XSCREENSAVER_WINDOW when set, else the root window, given as 0), "-window-id ID",
// or no argument at all with XSCREENSAVER_WINDOW set. Empty when the command line
// is not the X11 host's. Throws std::runtime_error for an id that is not a number.
std::optional<uint64_t> HostWindowRequest(int argc, const char* const* argv, const char* xscreensaverWindow);

}  // namespace lumora
