// The game's base for components that exist once per process (the sound and vibration
// services). Instance finds the component among the loaded scenes or makes it on an object
// named "[SINGLETON]" + T::kTypeName kept across scene loads. Once an instance is destroyed
// (the application is quitting) the type hands out nothing: Instance is null from then on,
// never a destroyed object, so callers simply do nothing.
#pragma once
#include <mutex>
#include <string>

#include "core/QelvProcessState.h"
#include "engine/Engine.h"
#include "engine/Find.h"
#include "engine/GameObject.h"

namespace game {

template <typename T>
class Singleton : public engine::Component {
 public:
  static T* Instance() {
    std::lock_guard lock(Lock());
    EnsureRegistered();
    // One that is being destroyed is not replaced: its destruction ends the type's run.
    if (!_instance.Get() && !isApplicationQuitting && engine::Engine::CurrentOrNull()) {
      if (T* found = engine::FindFirstComponent<T>(); found && !found->gameObject()->IsBeingDestroyed()) {
        _instance = found;
      } else {
        engine::GameObject* go = engine::GameObject::Create(std::string("[SINGLETON]") + T::kTypeName);
        engine::KeepAcrossScenes(go);
        _instance = go->AddComponent<T>();
      }
    }
    return Usable() ? _instance.Get() : nullptr;
  }
  // The instance if one is alive, without making one.
  static T* Existing() {
    std::lock_guard lock(Lock());
    return Usable() ? _instance.Get() : nullptr;
  }
  static bool IsApplicationQuitting() { return isApplicationQuitting; }

 protected:
  void OnDestroy() final {
    isApplicationQuitting = true;
    OnSingletonDestroy();
  }
  virtual void OnSingletonDestroy() {}

 private:
  static bool Usable() {
    T* p = _instance.Get();
    return p && !isApplicationQuitting && !p->IsBeingDestroyed() && p->gameObject() &&
           !p->gameObject()->IsBeingDestroyed();
  }
  static std::recursive_mutex& Lock() {
    static std::recursive_mutex m;
    return m;
  }
  static void EnsureRegistered() {
    if (registered) return;
    registered = true;
    // A new run in the same process (a test, a second launch) starts with no instance.
    core::QelvProcessState::RegisterReset([] {
      std::lock_guard lock(Lock());
      isApplicationQuitting = false;
      _instance.Reset();
    });
  }

  static inline bool isApplicationQuitting = false;
  static inline engine::Ref<T> _instance;
  static inline bool registered = false;
};

}  // namespace game
