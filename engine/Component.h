// A behaviour attached to a GameObject. Hooks are named by when they run; a component
// is only put on a per-frame list for the hooks it overrides, so one without per-frame
// hooks costs nothing per frame.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Routine;
class RoutineHandle;
class InvokeHandle;

enum HookBits : std::uint8_t {
  kHookStart = 1,
  kHookUpdate = 2,
  kHookFixedUpdate = 4,
  kHookLateUpdate = 8,
  kHookImmediateUi = 16,
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled, on an object active in the hierarchy, and its enable hook has run.
  bool isActiveAndEnabled() const { return enableRan_; }
  bool IsBeingDestroyed() const { return destroyPending_; }

  template <typename T>
  T* GetComponent() const;

  // Routines run by this component. They end when the object is destroyed or
  // deactivated; disabling only this component does not stop them.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();
  // A delayed call bound to this component's life; cancellable through the handle.
  InvokeHandle Invoke(std::function<void()> fn, float seconds, bool realTime = false);
  InvokeHandle InvokeRepeating(std::function<void()> fn, float delay, float interval);

  // Hooks.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnImmediateUi() {}
  virtual void OnPause(bool /*paused*/) {}
  virtual void OnFocus(bool /*focused*/) {}
  virtual void OnQuit() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  // Called when the object's transform or hierarchy changed under a UI or physics mirror.
  virtual void OnTransformParentChanged() {}

  std::uint8_t HookMask() const { return hookMask_; }
  static constexpr int kHookLists = 5;  // start, update, fixed update, late update, immediate UI

 private:
  friend class GameObject;
  friend class Engine;
  friend class HookScheduler;
  friend class WaitScheduler;
  // State in the word after the object's slot: flags as bits, so the tens of thousands of voxel
  // components stay small (and the last word is left to the derived classes' first fields).
  bool enabled_ : 1 = true;
  bool created_ : 1 = false;
  bool enableRan_ : 1 = false;
  bool started_ : 1 = false;
  bool destroyPending_ : 1 = false;
  std::uint8_t hookMask_ = 0;
  std::uint16_t routineCount_ = 0;
  GameObject* owner_ = nullptr;
  // Its places on the engine's per-frame hook lists, in a shared table: a record is made when it
  // first joins one, so the many components without per-frame hooks hold no record.
  std::int32_t ListIndex(int list) const;
  void SetListIndex(int list, std::int32_t index);
  std::uint32_t listRecord_ = 0;  // 0: none
};

namespace detail {
template <typename T>
constexpr std::uint8_t HookMaskOf() {
  std::uint8_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnStart), void (Component::*)()>) m |= kHookStart;
  if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnImmediateUi), void (Component::*)()>) m |= kHookImmediateUi;
  return m;
}
}  // namespace detail

}  // namespace engine
