// Destruction asked for during a frame: objects and components destroyed at the end of the
// frame (deferred), and objects destroyed after a delay in game seconds (delayed; they join
// the deferred ones in the frame their time comes). The queue only holds weak references; the
// engine runs the hooks and frees the objects.
#pragma once
#include <vector>

#include "engine/Object.h"

namespace engine {

class Component;
class Engine;
class GameObject;

class DestroyQueue {
 public:
  void DeferObject(GameObject* obj);
  void DeferComponent(Component* c);
  void DelayObject(GameObject* obj, double at);

  // Hands the delayed objects whose time has come to the engine's deferred destruction.
  void RunDue(Engine& engine, double now);
  // Destroys what is deferred, components first; destruction hooks that ask for more are
  // served in further rounds (a bounded number, so a hook that always asks cannot hang the frame).
  void RunDeferred(Engine& engine);

 private:
  struct Delayed {
    Ref<GameObject> obj;
    double at = 0;
  };
  std::vector<Delayed> delayed_;
  std::vector<Ref<GameObject>> objects_;
  std::vector<Ref<Component>> components_;
};

}  // namespace engine
