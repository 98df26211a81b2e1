// The game's base for components that exist once per run (the sound and vibration
// services). Instance finds the component among the loaded scenes or makes it on an object
// named "[SINGLETON]" + T::kTypeName kept across scene loads. Once an instance is destroyed
// (the application is quitting) the type hands out nothing: Instance is null from then on,
// never a destroyed object, so callers simply do nothing.
#pragma once
#include <mutex>
#include <string>

#include "engine/Engine.h"
#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/RunState.h"

namespace game {

template <typename T>
class Singleton : public engine::Component {
 public:
  static T* Instance() {
    if (!engine::Engine::CurrentOrNull()) return nullptr;
    State& s = S();
    std::lock_guard lock(s.mutex);
    // One that is being destroyed is not replaced: its destruction ends the type's run.
    if (!s.instance.Get() && !s.isApplicationQuitting) {
      if (T* found = engine::FindFirstComponent<T>(); found && !found->gameObject()->IsBeingDestroyed()) {
        s.instance = found;
      } else {
        engine::GameObject* go = engine::GameObject::Create(std::string("[SINGLETON]") + T::kTypeName);
        engine::KeepAcrossScenes(go);
        s.instance = go->AddComponent<T>();
      }
    }
    return Usable(s) ? s.instance.Get() : nullptr;
  }
  // The instance if one is alive, without making one.
  static T* Existing() {
    State* s = engine::FindRunState<State>();
    if (!s) return nullptr;
    std::lock_guard lock(s->mutex);
    return Usable(*s) ? s->instance.Get() : nullptr;
  }
  static bool IsApplicationQuitting() {
    State* s = engine::FindRunState<State>();
    return s && s->isApplicationQuitting;
  }

 protected:
  void OnDestroy() final {
    S().isApplicationQuitting = true;
    OnSingletonDestroy();
  }
  virtual void OnSingletonDestroy() {}

 private:
  // Per run: a fresh engine starts with no instance and not quitting.
  struct State {
    std::recursive_mutex mutex;
    engine::Ref<T> instance;
    bool isApplicationQuitting = false;
  };
  static State& S() { return engine::RunState<State>(); }
  static bool Usable(const State& s) {
    T* p = s.instance.Get();
    return p && !s.isApplicationQuitting && !p->IsBeingDestroyed() && p->gameObject() &&
           !p->gameObject()->IsBeingDestroyed();
  }
};

}  // namespace game
