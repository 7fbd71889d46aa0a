// The animated objects of a project. The object classes arrive with the objects
// subsystem; until then the list holds no objects and keeps the objects text.
#pragma once

#include <cstdint>
#include <string>

namespace lumora {

class TAnimObjects {
 public:
  int32_t Count() const { return 0; }
  void LoadFromText(const std::string& text) { text_ = text; }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace lumora
