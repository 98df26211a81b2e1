/*
 * Requests wait here as weak references until the engine calls in: due delayed objects go back
 * through DestroyLater, deferred ones through DestroyNow. Anything already gone by then is
 * skipped.
 */
#include "engine/DestroyQueue.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

void DestroyQueue::DeferObject(GameObject* obj) { objects_.emplace_back(obj); }

void DestroyQueue::DeferComponent(Component* c) { components_.emplace_back(c); }

void DestroyQueue::DelayObject(GameObject* obj, double at) { delayed_.push_back({Ref<GameObject>(obj), at}); }

void DestroyQueue::RunDue(Engine& engine, double now) {
  if (delayed_.empty()) return;
  // Moves the entries still waiting to the front and the due ones to the back; a time equal to now
  // is due. The due ones are copied out before any engine call.
  auto due = std::partition(delayed_.begin(), delayed_.end(), [now](const Delayed& d) { return d.at > now; });
  std::vector<Delayed> ready(due, delayed_.end());
  delayed_.erase(due, delayed_.end());
  for (auto& d : ready)
    if (GameObject* go = d.obj.Get()) engine.DestroyLater(go, 0);
}

void DestroyQueue::RunDeferred(Engine& engine) {
  for (int round = 0; round < 16 && (!objects_.empty() || !components_.empty()); ++round) {
    // The list is moved out first, so hooks can queue more without disturbing this loop. Whatever
    // remains after 16 rounds waits for the next call.
    auto comps = std::move(components_);
    components_.clear();
    for (auto& ref : comps)
      if (Component* c = ref.Get()) engine.DestroyNow(c);
    auto objs = std::move(objects_);
    objects_.clear();
    for (auto& ref : objs)
      if (GameObject* go = ref.Get()) engine.DestroyNow(go);
  }
}

}  // namespace engine
