// The single-instance guard on flock(2).
#include "platform/InstanceGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace lumora {

// Releasing in the destructor closes the descriptor, and that alone gives the lock back to the
// system.
InstanceGuard::~InstanceGuard() { Release(); }

// The descriptor moves over and the source is left at -1, so only one of the two objects ever
// closes it.
InstanceGuard::InstanceGuard(InstanceGuard&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceGuard& InstanceGuard::operator=(InstanceGuard&& other) noexcept {
  if (this != &other) {
    // Any hold this object already has is dropped before it takes the other's descriptor;
    // otherwise that descriptor would stay open and keep its lock.
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void InstanceGuard::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

InstanceGuard::Result InstanceGuard::Acquire(const std::string& path, int operation) {
  // A second open of the same file is a separate open file description, so without this Release a
  // process's own earlier hold could refuse it.
  Release();
  // O_NOFOLLOW: the folder is private, but a planted link is still never opened.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Unavailable;
  int rc;
  do {
    // A blocking LOCK_EX wait can be cut short by a signal; EINTR is retried rather than read as a
    // failure.
    rc = ::flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    fd_ = fd;
    return Result::Acquired;
  }
  // errno is read before close can change it. Only the LOCK_NB forms report EWOULDBLOCK; every
  // other error means Unavailable.
  const bool busy = errno == EWOULDBLOCK;
  ::close(fd);
  return busy ? Result::AlreadyRunning : Result::Unavailable;
}

InstanceGuard::Result InstanceGuard::AcquireExclusive(const std::string& folder, bool wait, const char* suffix) {
  // The name is joined by plain concatenation, so folder must end with "/".
  return Acquire(folder + kInstanceGuardName + suffix, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
}

InstanceGuard::Result InstanceGuard::AcquireShared(const std::string& folder) {
  return Acquire(folder + kInstanceGuardName, LOCK_SH | LOCK_NB);
}

bool InstanceGuard::TryBecomeSole() {
  // Without a descriptor there is nothing to upgrade.
  if (fd_ < 0) return false;
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

}  // namespace lumora
