// The container appended to an executable: a marker (each byte of "{QVRESROURCE}"
// stored plus one, so the engine's own unshifted copy of the text never matches),
// the entry count, then size-prefixed entries.
//
// The search and the copy read in blocks of 64 KiB; the match state carries from
// block to block, so the results are those of any other block size.
#include "package/uProjectExtractor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/Files.h"

namespace lumora {

namespace {

constexpr char kMarker[] = "{QVRESROURCE}";
constexpr int kMarkerLength = 13;
constexpr size_t kBlock = 64 * 1024;

UniqueFd OpenForReading(const std::string& path) { return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)); }

// Reads up to n bytes; fewer only at the end of the file or on an error.
size_t ReadUpTo(int fd, void* buffer, size_t n) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, p + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += size_t(r);
  }
  return got;
}

// A missing or cut-off integer reads as 0.
int32_t ReadInt32(int fd) {
  uint8_t b[4] = {0, 0, 0, 0};
  if (ReadUpTo(fd, b, 4) != 4) return 0;
  return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Copies size bytes from in to out (out may be invalid: the bytes are then only
// passed over). Stops early at the end of the container.
void CopyEntry(int in, int out, int64_t size, std::vector<uint8_t>& buffer) {
  int64_t done = 0;
  while (done < size) {
    const size_t want = size_t(std::min<int64_t>(int64_t(buffer.size()), size - done));
    const size_t got = ReadUpTo(in, buffer.data(), want);
    if (got == 0) return;
    if (out >= 0) WriteAll(out, buffer.data(), got);
    done += int64_t(got);
    if (got < want) return;
  }
}

}  // namespace

bool FindContainer(const std::string& path, int32_t& Offset, int32_t& Count) {
  const UniqueFd fd = OpenForReading(path);
  if (!fd.Valid()) return false;
  std::vector<uint8_t> block(kBlock);
  int i = 0;  // marker characters matched so far
  int64_t consumed = 0;
  for (;;) {
    const size_t got = ReadUpTo(fd.Get(), block.data(), block.size());
    if (got == 0) return false;
    for (size_t k = 0; k < got; ++k) {
      ++consumed;
      if (uint8_t(block[k] - 1) == uint8_t(kMarker[i])) {
        if (++i == kMarkerLength) {
          // A position past 2 GiB cannot be given as a 32-bit offset.
          if (consumed > INT32_MAX) return false;
          if (::lseek(fd.Get(), consumed, SEEK_SET) != consumed) return false;
          Offset = int32_t(consumed);
          Count = ReadInt32(fd.Get());
          return true;
        }
      } else {
        // The mismatching byte is not tried again as the marker's first byte.
        i = 0;
      }
    }
  }
}

// Damaged containers:
// - an entry whose output file cannot be created is passed over, so the entries
//   after it still come out right;
// - a negative Size is an empty entry (reading goes on right after its Size
//   field, as it does for Size 0);
// - a container cut short gives the entry being copied the bytes that remain and
//   every later named entry an empty file;
// - an empty name passes its entry over without creating anything.
void ExtractEntries(const std::string& path, const std::vector<std::string>& Names) {
  int32_t offset = 0, count = 0;
  if (!FindContainer(path, offset, count)) return;
  const UniqueFd in = OpenForReading(path);
  if (!in.Valid()) return;
  if (::lseek(in.Get(), offset, SEEK_SET) != offset) return;
  count = ReadInt32(in.Get());
  std::vector<uint8_t> buffer(kBlock);
  for (size_t j = 0; j < Names.size() && int64_t(j) + 1 <= count; ++j) {
    const int32_t size = ReadInt32(in.Get());
    UniqueFd out;
    if (!Names[j].empty()) out = CreateFileNoFollow(Names[j]);
    CopyEntry(in.Get(), out.Get(), size, buffer);
  }
}

}  // namespace lumora
