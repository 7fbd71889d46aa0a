// Files and folders on POSIX systems.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace lumora {

// Assigning an object to itself leaves it alone; otherwise this descriptor is closed first, then
// other's is taken and other is left at -1.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

// Only a non-negative descriptor is closed; the -1 afterwards makes a second Reset, or the
// destructor, do nothing.
void UniqueFd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// lstat does not follow a symbolic link, so a link to a folder fails S_ISDIR here. The folder must
// also belong to this user, have no group or other permission bits, and be writable and searchable
// by this user.
bool UsableRuntimeDir(const char* dir) {
  if (dir == nullptr || dir[0] != '/') return false;
  struct stat st {};
  if (::lstat(dir, &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0 &&
         ::access(dir, W_OK | X_OK) == 0;
}

}  // namespace

// Trailing slashes are dropped (a lone "/" is kept) so mkdir and lstat see the folder itself.
// EEXIST is accepted, so an entry that already exists goes through the same checks as a new one.
// The 0700 given to mkdir is still reduced by the umask.
void EnsurePrivateFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("Cannot create folder " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0)
    throw std::runtime_error("Cannot use folder " + path + ": " + std::strerror(errno));
  if (S_ISLNK(st.st_mode)) throw std::runtime_error("Refusing folder " + path + ": it is a symbolic link");
  if (!S_ISDIR(st.st_mode)) throw std::runtime_error("Refusing folder " + path + ": it is not a folder");
  if (st.st_uid != ::getuid()) throw std::runtime_error("Refusing folder " + path + ": it belongs to another user");
}

// A usable runtime folder is returned as it is, with no subfolder; otherwise lumora-<uid> is made
// under TMPDIR when that is absolute, else under /tmp.
std::string PrivateTempFolderPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (UsableRuntimeDir(runtime)) return WithSlash(runtime);
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
  const std::string folder = WithSlash(base) + "lumora-" + std::to_string(::getuid());
  EnsurePrivateFolder(folder);
  // A folder of ours that others could enter (left by an older run or made by
  // hand) is closed again rather than used as it is.
  struct stat st {};
  // Any group or other bit on the folder makes it be set to exactly 0700.
  if (::lstat(folder.c_str(), &st) == 0 && (st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
    throw std::runtime_error("Cannot make folder " + folder + " private: " + std::strerror(errno));
  // The folder name ends in the uid, not in "/", so the slash is added here.
  return folder + "/";
}

UniqueFd CreateFileNoFollow(const std::string& path) {
  // O_NOFOLLOW makes open fail when the last component is a symbolic link. The 0600 mode applies
  // only to a newly made file; an existing one keeps its mode and is emptied.
  return UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
}

// write may take fewer bytes than asked, so the loop moves on by what was written. EINTR retries;
// any other error returns false, possibly with part of data already written.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool ReadFileBytes(const std::string& path, std::string& out, size_t maxSize) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return false;
  struct stat st {};
  // fstat on the open descriptor checks the very file that was opened. Only regular files are
  // read, and the size found here sizes out.
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > maxSize) return false;
  out.assign(size_t(st.st_size), '\0');
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd.Get(), out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  // out is cut to the bytes actually read, so a file that shrank since fstat gives the shorter
  // text.
  out.resize(got);
  return true;
}

void WriteFileAtomic(const std::string& path, std::string_view data) {
  const std::string failure = "Unable to write to " + path;
  const std::string folder = FolderPart(path);
  // The temporary file is hidden in the same folder, so rename stays on one file system:
  // "cfg/a.ini" becomes "cfg/.a.ini.XXXXXX", and mkostemp replaces the six X.
  std::string temp = (folder.empty() ? std::string("./") : folder) + "." + FileNamePart(path) + ".XXXXXX";
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.Valid()) throw std::runtime_error(failure);
  // Removes the temporary file on every way out before the end, throws included.
  struct TempGuard {
    std::string path;
    bool keep = false;
    ~TempGuard() {
      if (!keep) ::unlink(path.c_str());
    }
  } guard{temp};
  mode_t mode = 0644;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and put straight back: 0644 less
    // a 022 mask stays 0644, less 077 gives 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  // fsync comes before rename, so the contents are on disk before the name points to them.
  if (::fchmod(fd.Get(), mode) != 0 || !WriteAll(fd.Get(), data.data(), data.size()) || ::fsync(fd.Get()) != 0)
    throw std::runtime_error(failure);
  // Release hands the descriptor to close, so its error is seen and the UniqueFd does not close it
  // again.
  if (::close(fd.Release()) != 0) throw std::runtime_error(failure);
  if (::rename(temp.c_str(), path.c_str()) != 0) throw std::runtime_error(failure);
  guard.keep = true;
}

std::string FileNamePart(std::string_view path) {
  // "C:\dir\a.ini" and "C:a.ini" both give "a.ini".
  const size_t cut = path.find_last_of("/\\:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string FileExtension(std::string_view path) {
  const std::string name = FileNamePart(path);
  // "a.tar.gz" gives ".gz"; ".ini" gives ".ini".
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string FolderPart(std::string_view path) {
  // Only "/" counts here, unlike FileNamePart: "dir/a.ini" gives "dir/".
  const size_t cut = path.rfind('/');
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // An embedded NUL is refused, since the C calls would end the path there.
  return name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace lumora
