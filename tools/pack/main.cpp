// lumora-pack: builds scene packages and project files from a scene description,
// and shows what a package or project file holds.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "package/uProjectExtractor.h"
#include "platform/Files.h"
#include "tools/pack/PackageReport.h"
#include "tools/pack/PackWriter.h"
#include "tools/pack/Scene.h"

namespace {

using namespace lumora;

// Printed after each parse error, unknown command or invalid_argument; other failures print only
// their message.
constexpr char kUsage[] =
    "usage: lumora-pack build SCENE.ini -o OUT [--engine PATH]\n"
    "       lumora-pack project SCENE.ini -o OUT.qvp\n"
    "       lumora-pack inspect FILE\n"
    "OUT ending in .exe is a stand-alone program; any other name is a screensaver file.\n";

// Folder of the running program, read from the /proc/self/exe link; build appends lumora to it to
// find the engine. Empty when the link cannot be read, which leaves the bare name lumora, taken
// relative to the working directory.
std::string SelfFolder() {
  std::string buf(4096, '\0');
  // readlink does not end the text with a zero byte, so one byte is kept back and the buffer is
  // cut to the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return std::string();
  buf.resize(size_t(n));
  return FolderPart(buf);
}

struct Options {
  std::string command, input, output, engine;
};

// Options may come anywhere among the words, and exactly two plain words must remain: the command
// and its input. A trailing -o with no value falls through to the unknown-option error, as does
// any other word starting with a dash.
Options ParseArgs(int argc, char** argv) {
  Options o;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "-o" || a == "--output") && i + 1 < argc) {
      o.output = argv[++i];
    } else if (a == "--engine" && i + 1 < argc) {
      o.engine = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      throw std::invalid_argument("unknown option " + a);
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() != 2) throw std::invalid_argument("wrong number of arguments");
  o.command = rest[0];
  o.input = rest[1];
  return o;
}

int Build(const Options& o) {
  if (o.output.empty()) throw std::invalid_argument("build needs -o OUT");
  // Without --engine, a tool at /opt/x/lumora-pack uses the file /opt/x/lumora.
  const std::string enginePath = o.engine.empty() ? SelfFolder() + "lumora" : o.engine;
  std::string engine;
  // The engine is read whole, up to 1 GiB (1 << 30 bytes).
  if (!ReadFileBytes(enginePath, engine, size_t(1) << 30))
    throw std::runtime_error("cannot read the engine " + enginePath + " (choose one with --engine PATH)");
  int32_t offset = 0, count = 0;
  // An engine that already has a container appended is refused, so packages never stack one behind
  // another. The offset and count found are not used further.
  if (FindContainer(enginePath, offset, count))
    throw std::runtime_error(enginePath + " already carries a package; give a plain engine");
  const pack::Scene scene = pack::ReadScene(o.input);
  std::string bytes = std::move(engine);
  // The output is the engine's bytes with the container appended after them, written in one piece
  // and then made executable.
  bytes += pack::ContainerBytes(pack::PackageEntries(scene));
  WriteFileAtomic(o.output, bytes);
  if (::chmod(o.output.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + o.output + " executable");
  // Only the message depends on the name, compared without regard to case; Scene.EXE counts as
  // stand-alone. Both kinds get the same bytes and mode.
  const bool standAlone = FileExtension(o.output).size() == 4 && ::strcasecmp(FileExtension(o.output).c_str(), ".exe") == 0;
  std::cerr << "lumora-pack: wrote " << o.output << " (" << bytes.size() << " bytes, "
            << (standAlone ? "stand-alone program" : "screensaver") << ")\n";
  return 0;
}

int Project(const Options& o) {
  if (o.output.empty()) throw std::invalid_argument("project needs -o OUT.qvp");
  const pack::Scene scene = pack::ReadScene(o.input);
  WriteFileAtomic(o.output, pack::ProjectFileBytes(scene.project));
  std::cerr << "lumora-pack: wrote " << o.output << "\n";
  return 0;
}

}  // namespace

// inspect passes on Inspect's own code unchanged, and 2 is reported as an unreadable input.
// Otherwise the codes are 0 for success, 2 for usage errors and 1 for any other failure, such as a
// bad scene.
int main(int argc, char** argv) {
  Options o;
  try {
    o = ParseArgs(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "lumora-pack: " << e.what() << "\n" << kUsage;
    return 2;
  }
  try {
    if (o.command == "build") return Build(o);
    if (o.command == "project") return Project(o);
    if (o.command == "inspect") {
      const int rc = pack::Inspect(o.input, std::cout);
      if (rc == 2) std::cerr << "lumora-pack: cannot read " << o.input << "\n";
      return rc;
    }
    std::cerr << "lumora-pack: unknown command " << o.command << "\n" << kUsage;
    return 2;
  } catch (const std::invalid_argument& e) {
    std::cerr << "lumora-pack: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "lumora-pack: " << e.what() << "\n";
    return 1;
  }
}
