// Command-line reading of start-up.
#include "app/Dispatch.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace lumora {

std::string UpperAZ(std::string text) {
  for (char& c : text) {
    // Only the ASCII letters a to z are shifted, so bytes above 127 pass through unchanged.
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

// substr copes with short text: "" gives "", "/s" gives "/S", and "/s:1234" gives "/S".
std::string SwitchOf(const std::string& firstArg) { return UpperAZ(firstArg.substr(0, 2)); }

RunMode ModeFor(const std::string& Switch, bool exeExtension) {
  if (Switch == "/A" || Switch == "-A" || Switch == "A") return RunMode::Password;
  if (Switch == "/P" || Switch == "-P" || Switch == "P") return RunMode::Preview;
  if (Switch == "/S" || Switch == "-S" || Switch == "S") return RunMode::Play;
  // On an .EXE, any switch other than A or P plays, the empty one included.
  if (exeExtension) return RunMode::Play;
  // Without .EXE, no switch at all configures and an unknown switch does nothing.
  if (Switch.empty() || Switch == "/C" || Switch == "-C" || Switch == "C") return RunMode::Configure;
  return RunMode::Nothing;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int32_t StrToInt(const std::string& text) {
  const auto invalid = [&] { return std::runtime_error("'" + text + "' is not a valid integer value"); };
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before any hex prefix, so "-$10" gives -16 and "$-10" is rejected.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'X' || text[i + 1] == 'x')) {
    base = 16;
    i += 2;
  }
  // Empty, all-blank, sign-only and prefix-only text all end here.
  if (i == text.size()) throw invalid();
  // Hexadecimal digits give the 32-bit pattern ($FFFFFFFF is -1); decimal ones
  // must fit the signed range.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : uint64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = HexDigit(text[i]);
    // Trailing blanks and any other character are rejected too.
    if (d < 0 || d >= base) throw invalid();
    value = value * uint64_t(base) + uint64_t(d);
    // Checking after every digit keeps value at most limit * 16 + 15, far inside 64 bits.
    if (value > limit) throw invalid();
  }
  // Hex keeps its bit pattern before the sign is applied: "$FFFFFFFF" gives -1, "-$FFFFFFFF" gives
  // 1.
  const int64_t v = base == 16 ? int64_t(int32_t(uint32_t(value))) : int64_t(value);
  return int32_t(negative ? -v : v);
}

std::optional<uint64_t> ParseWindowId(const std::string& text) {
  size_t i = 0;
  int base = 10;
  // Needing more than two characters sends a bare "0x" to the decimal path, where 'x' fails.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  }
  if (i == text.size()) return std::nullopt;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = HexDigit(text[i]);
    if (d < 0 || d >= base) return std::nullopt;
    value = value * uint64_t(base) + uint64_t(d);
    if (value > 0xFFFFFFFFull) return std::nullopt;  // X ids are 32-bit
  }
  return value;
}

std::optional<uint64_t> HostWindowRequest(int argc, const char* const* argv, const char* xscreensaverWindow) {
  // Only called once the variable is known to be non-null and non-empty.
  const auto fromEnvironment = [&]() -> std::optional<uint64_t> {
    const auto id = ParseWindowId(xscreensaverWindow);
    if (!id) throw std::runtime_error(std::string("XSCREENSAVER_WINDOW '") + xscreensaverWindow + "' is not a window id");
    return id;
  };
  // Only argv[1] is compared, and anything after "-root" is ignored.
  if (argc >= 2 && std::strcmp(argv[1], "-root") == 0) {
    if (xscreensaverWindow && *xscreensaverWindow) return fromEnvironment();
    return uint64_t(0);
  }
  if (argc >= 2 && std::strcmp(argv[1], "-window-id") == 0) {
    if (argc < 3) throw std::runtime_error("-window-id needs a window id");
    const auto id = ParseWindowId(argv[2]);
    if (!id) throw std::runtime_error(std::string("'") + argv[2] + "' is not a window id");
    return id;
  }
  // Other arguments leave the variable unread, so an ordinary switch is never taken for the host's
  // request.
  if (argc < 2 && xscreensaverWindow && *xscreensaverWindow) return fromEnvironment();
  return std::nullopt;
}

}  // namespace lumora
