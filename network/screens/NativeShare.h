// The device's share sheet, filled and then opened: a title and a text, handed to the
// platform's share service.
#pragma once
#include <string>

namespace network {

class NativeShare {
 public:
  void Clear();
  NativeShare& SetTitle(std::string title);
  NativeShare& SetText(std::string text);
  void Share() const;

  const std::string& title() const { return title_; }
  const std::string& text() const { return text_; }

 private:
  std::string title_;
  std::string text_;
};

}  // namespace network
