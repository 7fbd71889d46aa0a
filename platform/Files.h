// Files and folders: the private per-user temporary folder, creating files
// without following symbolic links, whole-file reads, atomic replacement, and the
// path-name helpers (recorded Windows paths included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

// Owns a POSIX file descriptor; closes it when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset();

 private:
  int fd_ = -1;
};

// The private per-user temporary folder with a trailing "/": $XDG_RUNTIME_DIR
// when it is an absolute path to a folder of this user that nobody else may
// enter, else ${TMPDIR:-/tmp}/lumora-<uid>/, created with mode 0700. Throws
// std::runtime_error when that folder is a symbolic link, not a folder, or
// belongs to someone else.
std::string PrivateTempFolderPath();

// Makes folder (one level) unless it exists; an existing one must be a real
// folder of this user (not a symbolic link). Throws std::runtime_error otherwise.
void EnsurePrivateFolder(const std::string& folder);

// Opens path for writing, creating it (mode 0600) or truncating it, without
// following a symbolic link in its last component. Invalid on failure.
UniqueFd CreateFileNoFollow(const std::string& path);

// Writes all of data; false on any error.
bool WriteAll(int fd, const void* data, size_t size);

// Reads the whole file into out; false when it cannot be opened or read, or is
// larger than maxSize.
bool ReadFileBytes(const std::string& path, std::string& out, size_t maxSize);

// Replaces path with data atomically: a temporary file beside it, flushed to the
// disk, then renamed over it. The file's mode is kept (0644 for a new file,
// less the umask). Throws std::runtime_error("Unable to write to <path>").
void WriteFileAtomic(const std::string& path, std::string_view data);

// The file-name part of a path: the text after its last "/", "\" or ":", so
// names recorded on Windows work.
std::string FileNamePart(std::string_view path);

// The extension of a name: from its last "." on, dot included, or empty when the
// file-name part has no ".".
std::string FileExtension(std::string_view path);

// The folder of a path up to and including its last "/", or empty.
std::string FolderPart(std::string_view path);

// True for a name that names a file directly inside a folder: not empty, no "/"
// or "\", and not "." or "..".
bool IsPlainFileName(std::string_view name);

}  // namespace lumora
