// Helpers of the package tests: a private scratch folder and a little-endian
// byte builder for hand-made fixtures.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lumora::test {

// A fresh folder, removed again with everything in it. It is also made the
// private temporary folder (XDG_RUNTIME_DIR) for the time of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumora-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadRuntime_ = old != nullptr;
    if (hadRuntime_) oldRuntime_ = old;
    runtime_ = path_ + "/runtime";
    std::filesystem::create_directory(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  ~ScratchDir() {
    if (hadRuntime_)
      ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // A path inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }
  // The private temporary folder, with its trailing "/".
  std::string Runtime() const { return runtime_ + "/"; }

 private:
  std::string path_;
  std::string runtime_;
  std::string oldRuntime_;
  bool hadRuntime_ = false;
};

// Builds byte fixtures: integers little-endian, texts with their length.
class Bytes {
 public:
  Bytes& Raw(const std::string& s) {
    data_ += s;
    return *this;
  }
  Bytes& Int(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) data_ += char((u >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes& Text(const std::string& s) { return Int(int32_t(s.size())).Raw(s); }
  Bytes& Byte(uint8_t b) {
    data_ += char(b);
    return *this;
  }
  Bytes& Zeros(size_t n) {
    data_.append(n, '\0');
    return *this;
  }
  template <typename Record>
  Bytes& Record_(const Record& r) {
    data_.append(reinterpret_cast<const char*>(&r), sizeof r);
    return *this;
  }
  const std::string& Str() const { return data_; }
  size_t Size() const { return data_.size(); }

 private:
  std::string data_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The stored container marker: each byte of the text plus one.
inline std::string StoredMarker() {
  std::string m = "{QVRESROURCE}";
  for (char& c : m) c = char(c + 1);
  return m;
}

}  // namespace lumora::test
