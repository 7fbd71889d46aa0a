// The engine executable that scene packages are appended to: reads the command
// line, keeps one scene running at a time, and plays, previews or configures.
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/Dispatch.h"
#include "package/PackageFolder.h"
#include "package/uProjectExtractor.h"
#include "package/uQVProject.h"
#include "platform/HostWindow.h"
#include "platform/InstanceGuard.h"
#include "ui/FStndAlneScr.h"

namespace lumora {
namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int) { g_stop = 1; }

// SIGTERM, SIGINT and SIGHUP end a run like a close: the loop sees the flag and
// the extracted files are removed. No SA_RESTART, so a wait returns early.
void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

std::string ExecutablePath(const char* argv0) {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n > 0) return std::string(buffer.data(), size_t(n));
  return argv0 ? argv0 : "";
}

// The private temporary folder, or empty when it cannot be made safe (the run
// then goes on without the guard).
std::string GuardFolder() {
  try {
    return PrivateTempFolder();
  } catch (const std::exception&) {
    return "";
  }
}

// Removes a file when it goes, whatever way the scope ends.
class RemoveOnExit {
 public:
  explicit RemoveOnExit(std::string path) : path_(std::move(path)) {}
  ~RemoveOnExit() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;

 private:
  std::string path_;
};

// The still preview: the picture stretched once over the host's full size.
void RunPreview(const std::string& exePath, int32_t hostId) {
  HostWindow host{static_cast<uint64_t>(static_cast<uint32_t>(hostId))};
  // Asleep until the host is shown; a host that is gone has nothing to draw into.
  if (!host.WaitUntilViewable(&g_stop)) return;
  const std::string folder = PrivateTempFolder();
  const std::string tempProject = folder + "~QVTemp.QVP";
  RemoveOnExit remove(tempProject);
  // The project is the container's second entry; the first (the package header)
  // gets no name and is skipped.
  ExtractEntries(exePath, {std::string(), tempProject});
  TProject project;
  project.Load(tempProject);
  host.DrawStretched(project.Picture);
}

void RunPlay(const std::string& exePath) {
  const bool standAlone = IsStandAloneExe(exePath);
  auto surface = MakeSdlSurface(standAlone);
  TfmStndAlneScr form(exePath, standAlone ? PlayMode::StandAlone : PlayMode::FullScreen, *surface, &g_stop);
  form.Run();
}

// The X11 host's protocol: one process per monitor, each inside its window,
// until the host ends it with SIGTERM.
int RunHost(const std::string& exePath, uint64_t windowId) {
  CatchStopSignals();
  HostWindow host(windowId);
  if (!host.Alive()) throw std::runtime_error("the host window " + std::to_string(windowId) + " does not exist");
  // A shared hold: the other monitors' processes come in, a scene of another
  // mode stays out. A process that is just removing the shared working folder
  // holds the guard alone for a moment, so the hold is tried for a while.
  const std::string folder = GuardFolder();
  InstanceGuard guard;
  if (!folder.empty()) {
    for (int attempt = 0; attempt < 40 && !g_stop; ++attempt) {
      const auto result = guard.AcquireShared(folder);
      if (result != InstanceGuard::Result::AlreadyRunning) break;
      usleep(50 * 1000);
    }
    if (!guard.Held() && !g_stop) {
      // Another scene is on the screen, or the guard cannot be made: with an
      // unusable folder the run goes on unguarded.
      if (guard.AcquireShared(folder) == InstanceGuard::Result::AlreadyRunning) return 0;
    }
  }
  auto surface = MakeHostSurface(host);
  TfmStndAlneScr form(exePath, PlayMode::Host, *surface, &g_stop);
  // The processes share one working folder: the last one to end removes it.
  form.MayRemoveWorkingFolder = [&guard] { return !guard.Held() || guard.TryBecomeSole(); };
  {
    // One process unpacks at a time, so none reads a file another is writing.
    InstanceGuard unpacking;
    if (!folder.empty()) unpacking.AcquireExclusive(folder, /*wait=*/true, ".unpack");
    form.Start();
  }
  form.Loop();
  return 0;
}

int Main(int argc, char** argv) {
  const std::string exePath = ExecutablePath(argc > 0 ? argv[0] : nullptr);
  if (const auto hostWindow = HostWindowRequest(argc, argv, std::getenv("XSCREENSAVER_WINDOW"))) {
    return RunHost(exePath, *hostWindow);
  }

  const std::string Switch = SwitchOf(argc > 1 ? argv[1] : "");
  const std::string WindowArg = UpperAZ(argc > 2 ? argv[2] : "");
  const RunMode mode = ModeFor(Switch, IsStandAloneExe(exePath));
  // The password change has no counterpart here: it ends quietly, unguarded.
  if (mode == RunMode::Password) return 0;

  InstanceGuard guard;
  const std::string folder = GuardFolder();
  if (!folder.empty() && guard.AcquireExclusive(folder) == InstanceGuard::Result::AlreadyRunning) return 0;

  switch (mode) {
    case RunMode::Preview:
      CatchStopSignals();
      RunPreview(exePath, StrToInt(WindowArg));
      break;
    case RunMode::Play:
      CatchStopSignals();
      RunPlay(exePath);
      break;
    case RunMode::Configure:
      std::fprintf(stderr, "The configuration dialog is not available in this build.\n");
      break;
    case RunMode::Password:
    case RunMode::Nothing:
      break;
  }
  return 0;
}

}  // namespace
}  // namespace lumora

int main(int argc, char** argv) {
  try {
    return lumora::Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "lumora", e.what());
    return 1;
  }
}
