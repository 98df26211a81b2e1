// The base of every once-per-run service component: finds, creates and hands out the one
// component of type T. T is the subclass itself. Main thread only, except that another thread may
// read an instance that already exists.
#pragma once
#include <string>

#include "core/QelvLog.h"
#include "core/QelvRootForSingletons.h"
#include "core/TypeName.h"
#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/Task.h"

namespace core {

template <typename T>
class QelvSingleton : public engine::Component {
 public:
  // The singleton, found in the loaded scenes or created in the active scene on demand. While the
  // application is quitting it finds and creates nothing and returns null after a warning.
  static T* Instance() {
    State& s = SingletonSlot();
    if (s.quitting) {
      engine::Log::Warning("Приложение закрывается!" + FullTypeName<T>());
      return s.instance.Get();
    }
    if (!s.instance) {
      s.instance = engine::FindFirstComponent<T>();
      InstantiateSingleton(false);
    }
    return s.instance.Get();
  }
  static bool HasInstance() { return !SingletonSlot().quitting && SingletonSlot().instance.Alive(); }
  static bool IsDestroyed() { return !SingletonSlot().instance.Alive(); }
  static bool ApplicationIsQuitting() { return SingletonSlot().quitting; }
  // Enables minus destructions of components of type T.
  static int InstanceCount() { return SingletonSlot().count; }

  // Completes once HasInstance holds, testing it every 10 frames.
  static engine::Task<> WaitInstance() {
    while (!HasInstance())
      for (int i = 0; i < 10; ++i) co_await engine::NextFrame();
  }

  // Creates the singleton's object unless a live instance exists; under the persistent root when root.
  static void InstantiateSingleton(bool root) {
    if (SingletonSlot().instance) return;
    engine::GameObject* go = engine::GameObject::Create(FullTypeName<T>());
    engine::Ref<engine::GameObject> alive(go);
    T* component = go->AddComponent<T>();
    if (!alive) return;
    SingletonSlot().instance = component;
    component->Instantiated();
    if (!alive) return;
    go->name = "[QElv] " + FullTypeName<T>();
    if (root) ToRootForSingletons();
  }

  // Moves the instance's object under the persistent root, keeping its world pose.
  static void ToRootForSingletons() {
    // Initialize is a no-op while the root lives, and recreates it when it was destroyed.
    QelvRootForSingletons::Initialize();
    if (T* instance = SingletonSlot().instance.Get())
      if (engine::Transform* root = QelvRootForSingletons::Instance())
        instance->transform().SetParent(root, true);
  }

  // Runs once on a component that InstantiateSingleton has just created.
  virtual void Instantiated() { QelvLog::Log(FullTypeName<T>(), "Instantiated"); }

  // Subclasses that override a hook call the base first.
  void OnCreate() override {
    if (!SingletonSlot().instance) SingletonSlot().instance = static_cast<T*>(this);
  }
  void OnEnable() override {
    ++SingletonSlot().count;
    SingletonSlot().quitting = false;
  }
  void OnDestroy() override {
    SingletonSlot().instance.Reset();
    if (--SingletonSlot().count <= 0) SingletonSlot().quitting = true;
  }
  void OnQuit() override {
    SingletonSlot().instance.Reset();
    SingletonSlot().quitting = true;
  }

 private:
  // Per run: a fresh engine starts with no instance and not quitting.
  struct State {
    engine::Ref<T> instance;
    bool quitting = false;
    int count = 0;
  };
  static State& SingletonSlot() { return engine::RunState<State>(); }
};

}  // namespace core
