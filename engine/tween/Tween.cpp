/*
 * Turns calls on a handle into reads and writes of the manager's node for that id. Handles own
 * nothing: each call finds the manager and the node afresh, so copies of a handle act on the same
 * tween and may outlive it. Simple settings are written straight into the node and take effect
 * when the manager next renders it. Killing, completing and building timelines go through the
 * manager, which has callbacks to run and totals to keep.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace detail {

namespace {
// A killed node stays in the manager until the end of an update, so finding it is not enough: the
// killed flag must be tested too. Id 0 is the empty handle.
TweenManager::Node* Live(std::uint64_t id) {
  TweenManager* m = TweenManager::Find();
  if (!m || id == 0) return nullptr;
  TweenManager::Node* n = m->Lookup(id);
  return n && !n->killed ? n : nullptr;
}
}  // namespace

bool TweenHandleBase::IsActive() const { return Live(id_) != nullptr; }

bool TweenHandleBase::IsPlaying() const {
  const TweenManager::Node* n = Live(id_);
  return n && !n->paused && n->started;
}

bool TweenHandleBase::IsNested() const {
  const TweenManager::Node* n = Live(id_);
  return n && n->parent != 0;
}

float TweenHandleBase::Duration(bool includeLoops) const {
  const TweenManager::Node* n = Live(id_);
  if (!n) return 0;
  // A 0.5 s tween with three loops reads 0.5 without loops and 1.5 with them.
  if (!includeLoops) return static_cast<float>(n->duration);
  if (n->loops < 0) return std::numeric_limits<float>::infinity();
  return static_cast<float>(n->duration * n->loops);
}

float TweenHandleBase::Elapsed() const {
  const TweenManager::Node* n = Live(id_);
  // The node's clock includes the delay: 0.2 s into a 0.5 s delay this reads 0, not -0.3.
  return n ? static_cast<float>(std::max(0.0, n->elapsed - n->delay)) : 0.0f;
}

int TweenHandleBase::CompletedLoops() const {
  const TweenManager::Node* n = Live(id_);
  // The index of the loop in progress, which is 2 while the third loop plays.
  return n ? n->lastLoop : 0;
}

void TweenHandleBase::Kill(bool complete) const {
  if (TweenManager* m = TweenManager::Find()) m->Kill(id_, complete);
}

void TweenHandleBase::Complete() const {
  if (TweenManager* m = TweenManager::Find()) m->Complete(id_);
}

void TweenHandleBase::Pause() const {
  // The manager skips a paused top-level node entirely, so its delay stops counting as well.
  if (TweenManager::Node* n = Live(id_)) n->paused = true;
}

void TweenHandleBase::Play() const {
  if (TweenManager::Node* n = Live(id_)) n->paused = false;
}

void TweenHandleBase::SetEaseImpl(Ease ease, std::optional<float> param, std::optional<float> period) const {
  if (TweenManager::Node* n = Live(id_)) {
    n->ease = ease;
    n->easeParam = param;
    n->easePeriod = period;
  }
}

void TweenHandleBase::SetDelayImpl(float seconds) const {
  TweenManager::Node* n = Live(id_);
  // Rendering subtracts the delay from the elapsed time, so changing it after the start would make
  // the tween jump.
  if (!n || n->started) return;
  // The sequence added this tween's full span to its own duration on adoption; a later change
  // would leave that total stale.
  if (n->parent) {
    Log::Warning("tween: set a tween's delay before adding it to a sequence");
    return;
  }
  n->delay = std::max(0.0f, seconds);
}

void TweenHandleBase::SetLoopsImpl(int loops, LoopType type) const {
  TweenManager::Node* n = Live(id_);
  if (!n || n->started) return;
  if (n->parent) {
    Log::Warning("tween: set a tween's loops before adding it to a sequence");
    return;
  }
  // Any negative count becomes -1, the endless mark, and 0 becomes 1.
  n->loops = loops < 0 ? -1 : std::max(1, loops);
  n->loopType = type;
}

void TweenHandleBase::SetUnscaledImpl(bool unscaled) const {
  if (TweenManager::Node* n = Live(id_)) n->unscaled = unscaled;
}

void TweenHandleBase::SetTargetImpl(Object* target) const {
  TweenManager::Node* n = Live(id_);
  if (!n) return;
  // Kept apart from the reference so that a target that has died can be told from one that was
  // never set.
  n->hasTarget = target != nullptr;
  n->target = Ref<Object>(target);
}

void TweenHandleBase::SetCallbackImpl(CallbackKind kind, std::function<void()> fn) const {
  TweenManager::Node* n = Live(id_);
  if (!n) return;
  // One slot per kind: a second callback of the same kind replaces the first.
  switch (kind) {
    case CallbackKind::Start: n->onStart = std::move(fn); break;
    case CallbackKind::Update: n->onUpdate = std::move(fn); break;
    case CallbackKind::StepComplete: n->onStepComplete = std::move(fn); break;
    case CallbackKind::Complete: n->onComplete = std::move(fn); break;
    case CallbackKind::Kill: n->onKill = std::move(fn); break;
  }
}

}  // namespace detail

Sequence& Sequence::Append(const Tween& tween) {
  // A refused tween is not reported to the caller; the chain goes on with the sequence unchanged.
  if (TweenManager* m = TweenManager::Find()) m->Append(id_, tween.Id());
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  if (TweenManager* m = TweenManager::Find()) m->Join(id_, tween.Id());
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
  if (TweenManager* m = TweenManager::Find()) m->Insert(id_, atSeconds, tween.Id());
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (TweenManager* m = TweenManager::Find()) m->AppendInterval(id_, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  // No time and no join means the current end of the timeline.
  if (TweenManager* m = TweenManager::Find()) m->InsertCallback(id_, std::nullopt, false, std::move(fn));
  return *this;
}

Sequence& Sequence::JoinCallback(std::function<void()> fn) {
  if (TweenManager* m = TweenManager::Find()) m->InsertCallback(id_, std::nullopt, true, std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  if (TweenManager* m = TweenManager::Find()) m->InsertCallback(id_, atSeconds, false, std::move(fn));
  return *this;
}

}  // namespace engine
