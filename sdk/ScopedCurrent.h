// Installs an SDK as the process's current one for a scope and restores the previous one after
// (tests replace the device's SDKs this way). Api is the SDK's holder, with static Current()
// and SetCurrent(sdk) that returns what was installed.
#pragma once
#include <memory>
#include <utility>

namespace sdk {

template <typename Api>
class ScopedCurrent {
 public:
  using Sdk = typename decltype(Api::Current())::element_type;

  explicit ScopedCurrent(std::shared_ptr<Sdk> sdk) : previous_(Api::SetCurrent(std::move(sdk))) {}
  ~ScopedCurrent() { Api::SetCurrent(std::move(previous_)); }
  ScopedCurrent(const ScopedCurrent&) = delete;
  ScopedCurrent& operator=(const ScopedCurrent&) = delete;

 private:
  std::shared_ptr<Sdk> previous_;
};

}  // namespace sdk
