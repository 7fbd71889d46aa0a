// The single-instance guard: an advisory lock on the file
// "QVStndAlneScreenSaverSemaphore" in the private temporary folder. The system
// drops the lock when the process ends, a crash included, so a stale file never
// keeps a scene out.
#pragma once

#include <string>

namespace lumora {

inline constexpr const char* kInstanceGuardName = "QVStndAlneScreenSaverSemaphore";

class InstanceGuard {
 public:
  enum class Result {
    Acquired,        // this process is the only scene running
    AlreadyRunning,  // another scene holds the guard
    Unavailable,     // the lock file cannot be made: the run goes on unguarded
  };

  InstanceGuard() = default;
  ~InstanceGuard();
  InstanceGuard(InstanceGuard&& other) noexcept;
  InstanceGuard& operator=(InstanceGuard&& other) noexcept;
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  // An exclusive hold, for every mode that is one scene on the whole display.
  // With wait, blocks until the hold is free. suffix names a second lock beside
  // the guard (the X11 host's processes take turns unpacking with one).
  Result AcquireExclusive(const std::string& folder, bool wait = false, const char* suffix = "");
  // A shared hold, for the X11 host's processes (one per monitor): they keep each
  // other in, and keep every exclusive run out (and are kept out by one).
  Result AcquireShared(const std::string& folder);
  // For a shared holder that ends: true when no other process holds the guard any
  // more, so the caller is the last one. The hold is exclusive afterwards when
  // true; when false it may be gone (a lock cannot be converted atomically).
  bool TryBecomeSole();

  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  Result Acquire(const std::string& path, int operation);
  int fd_ = -1;
};

}  // namespace lumora
