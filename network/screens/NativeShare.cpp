/*
 * Setters overwrite one stored field and return the same object so calls can be chained, and Share
 * hands both strings to the platform as they stand, empty ones included.
 */
#include "network/screens/NativeShare.h"

#include "engine/Platform.h"

namespace network {

void NativeShare::Clear() {
  title_.clear();
  text_.clear();
}

NativeShare& NativeShare::SetTitle(std::string title) {
  title_ = std::move(title);
  return *this;
}

NativeShare& NativeShare::SetText(std::string text) {
  text_ = std::move(text);
  return *this;
}

void NativeShare::Share() const { engine::Platform::ShareText(title_, text_); }

}  // namespace network
