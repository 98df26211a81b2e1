// The input-action description reader.
#include <string>

#include "engine/input/InputAction.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto asset = engine::InputActionAsset::TryFromJson(fuzz::AsText(data, size), &error);
  if (!asset && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
