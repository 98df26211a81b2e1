// Base of components whose enable and disable work must wait until the core has loaded all
// systems and the singleton T exists. QelvOnDisable runs only after a QelvOnEnable it pairs with,
// and the waits end when the component is disabled again or its object is destroyed.
#pragma once
#include <cstdint>

#include "core/QelvGameCore.h"
#include "core/QelvSingleton.h"
#include "engine/Task.h"

namespace core {

template <typename T>
class QelvComponentWithWait : public engine::Component {
 public:
  static constexpr double kWaitSeconds = 0.005;

  bool ComponentDisabled = false;

  virtual void QelvOnEnable() = 0;
  virtual void QelvOnDisable() = 0;

  bool IsDisabled() const { return ComponentDisabled || !enabled(); }
  // Whether QelvOnEnable ran and no QelvOnDisable has followed it.
  bool QelvEnabled() const { return qelvEnabled_; }

  void OnEnable() override {
    ComponentDisabled = false;
    EnableWhenReady(engine::Ref<QelvComponentWithWait>(this), ++generation_).Forget();
  }
  void OnDisable() override {
    ComponentDisabled = true;
    ++generation_;
    if (!qelvEnabled_) return;
    // QelvOnEnable only ever runs once the core has loaded all systems, which never goes back,
    // so there is nothing left to wait for here.
    qelvEnabled_ = false;
    if (QelvSingleton<T>::HasInstance()) QelvOnDisable();
  }

 private:
  static bool Stopped(const engine::Ref<QelvComponentWithWait>& self, std::uint64_t generation) {
    QelvComponentWithWait* c = self.Get();
    return !c || c->generation_ != generation || c->IsDisabled();
  }
  static engine::Task<> EnableWhenReady(engine::Ref<QelvComponentWithWait> self, std::uint64_t generation) {
    while (QelvGameCore::State() != QelvGameCore::CoreState::LoadedAllSystems) {
      co_await engine::Tasks::Delay(kWaitSeconds);
      if (Stopped(self, generation)) co_return;
    }
    while (!QelvSingleton<T>::HasInstance()) {
      co_await engine::Tasks::Delay(kWaitSeconds);
      if (Stopped(self, generation)) co_return;
    }
    QelvComponentWithWait* c = self.Get();
    if (!c || Stopped(self, generation) || c->qelvEnabled_) co_return;
    c->qelvEnabled_ = true;
    c->QelvOnEnable();
  }

  std::uint64_t generation_ = 0;
  bool qelvEnabled_ = false;
};

}  // namespace core
