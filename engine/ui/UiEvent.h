// The event of a UI control (a click, a new value). Listeners come two ways: bound in scene
// data (persistent; each belongs to a target object and is skipped once that object is gone,
// and may carry a fixed argument) and added in code (runtime). Persistent listeners run
// first. RemoveAllListeners removes the runtime ones only, as scene bindings are part of the
// scene. A throwing listener is logged and the rest still run.
#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"

namespace engine {

template <typename... Args>
class UiEvent {
 public:
  using Handler = std::function<void(Args...)>;

  ListenerToken AddListener(Handler fn) { return runtime_.Add(std::move(fn)); }
  bool RemoveListener(ListenerToken token) { return runtime_.Remove(token); }
  void RemoveAllListeners() { runtime_.Clear(); }
  size_t ListenerCount() const { return runtime_.Count(); }

  // A scene binding: the call receives the event's arguments.
  void AddPersistentListener(Object* target, Handler fn) {
    persistent_.push_back({Ref<Object>(target), std::move(fn), nullptr});
  }
  // A scene binding with a fixed argument: Bind(this, &Window::Open, std::string("shop")).
  template <typename T, typename A, typename V>
  void AddPersistentCall(T* target, void (T::*method)(A), V argument) {
    Ref<T> ref(target);
    persistent_.push_back({Ref<Object>(target), nullptr, [ref, method, argument] {
                             if (T* t = ref.Get()) (t->*method)(argument);
                           }});
  }
  template <typename T>
  void AddPersistentCall(T* target, void (T::*method)()) {
    Ref<T> ref(target);
    persistent_.push_back({Ref<Object>(target), nullptr, [ref, method] {
                             if (T* t = ref.Get()) (t->*method)();
                           }});
  }
  size_t PersistentCount() const { return persistent_.size(); }
  void RemoveAllPersistentListeners() { persistent_.clear(); }

  void Invoke(Args... args) {
    std::vector<Persistent> snapshot = persistent_;
    for (const Persistent& p : snapshot) {
      if (!p.target.Alive()) continue;
      try {
        if (p.call) p.call();
        else if (p.handler) p.handler(args...);
      } catch (...) {
        Log::CurrentException("UI event listener");
      }
    }
    runtime_.Raise(args...);
  }

 private:
  struct Persistent {
    Ref<Object> target;
    Handler handler;
    std::function<void()> call;
  };
  std::vector<Persistent> persistent_;
  Event<Args...> runtime_;
};

}  // namespace engine
