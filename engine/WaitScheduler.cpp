/*
 * Drives routines, task coroutines and delayed calls from passes made by the frame loop. Routines
 * and delayed calls live in slots, with separate id lists for their order; an entry that ends
 * during a pass leaves a dead id, which lookups skip until Compact drops it. Task waits sit in a
 * plain list that is moved out before it is swept. Code run by a pass may start or stop other
 * entries, so the passes fix their length beforehand and work by id.
 */
#include "engine/WaitScheduler.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

bool WaitScheduler::WaitReady(const RoutineWait& w, std::uint64_t suspendedFrame, WaitKind only) const {
  // An end-of-frame wait needs no later frame, so it can end in the frame that made it. A
  // fixed-step wait holding 7 is ready once the count reaches 8.
  if (only == WaitKind::EndOfFrame) return w.kind == WaitKind::EndOfFrame;
  if (only == WaitKind::FixedStep) return w.kind == WaitKind::FixedStep && time_.fixedStepCount > w.fixedStep;
  // Keeps a timed or predicate wait from ending in the frame it began, even one of zero seconds.
  // The 1e-9 below absorbs rounding in the clock sums.
  const bool later = time_.frameCount > suspendedFrame;
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame: return later;
    case WaitKind::Seconds: return later && time_.time + 1e-9 >= w.until;
    case WaitKind::RealSeconds: return later && time_.unscaledTime + 1e-9 >= w.until;
    case WaitKind::Until: return later && w.predicate && w.predicate();
    // No frame test here: the parent is ready once the child's entry is gone, whether it finished
    // or was stopped.
    case WaitKind::Child: return !RoutineRunning(w.child);
    case WaitKind::EndOfFrame:
    case WaitKind::FixedStep: return false;
  }
  return false;
}

void WaitScheduler::Compact(std::vector<std::uint64_t>& order, auto& slots) {
  order.erase(std::remove_if(order.begin(), order.end(), [&](std::uint64_t id) { return !slots.Find(id); }),
              order.end());
}

// ---------------------------------------------------------------- routines

std::uint64_t WaitScheduler::AddRoutine(Ref<Component> owner, Routine::Handle handle) {
  // Read before owner is moved into the entry, since the count below still needs it.
  Component* c = owner.Get();
  RoutineEntry e;
  e.owner = std::move(owner);
  e.handle = handle;
  const std::uint64_t id = routines_.Insert(std::move(e));
  handle.promise().id = id;
  ++c->routineCount_;
  routineOrder_.push_back(id);
  return id;
}

std::uint64_t WaitScheduler::StartRoutine(Component& owner, Routine::Handle handle) {
  const std::uint64_t id = AddRoutine(Ref<Component>(&owner), handle);
  // Runs at once up to its first suspension.
  ResumeRoutine(id);
  // Drops the id of a routine that ended in its first run, so such ids don't pile up until the
  // next pass. If it started others that still follow it in the list, the id stays for Compact.
  if (routinePasses_ == 0 && !routineOrder_.empty() && routineOrder_.back() == id && !RoutineRunning(id))
    routineOrder_.pop_back();
  return id;
}

std::uint64_t WaitScheduler::StartChildRoutine(std::uint64_t parentId, Routine::Handle child) {
  RoutineEntry* parent = routines_.Find(parentId);
  // With no parent or owner left, nothing would take over the child's frame, so it is destroyed
  // here.
  if (!parent || !parent->owner) {
    child.destroy();
    return 0;
  }
  const std::uint64_t id = AddRoutine(parent->owner, child);
  ResumeRoutine(id);
  return RoutineRunning(id) ? id : 0;
}

void WaitScheduler::ResumeRoutine(std::uint64_t id) {
  RoutineEntry* e = routines_.Find(id);
  Routine::Handle h = e->handle;
  // While this is set, a stop request only marks the entry, because a coroutine frame must not be
  // destroyed while its body runs.
  e->running = true;
  // Clears the finished wait, so the next suspension doesn't inherit it.
  h.promise().wait = {};
  h.resume();
  // The slots may have moved while it ran: find the entry again.
  e = routines_.Find(id);
  if (!e) return;
  e->running = false;
  e->suspendedFrame = time_.frameCount;
  if (h.promise().exception) {
    try {
      // Rethrown only to make it the current exception for the log.
      std::rethrow_exception(h.promise().exception);
    } catch (...) {
      Log::CurrentException("routine");
    }
  }
  if (h.done() || e->stop) EndRoutine(id);
}

void WaitScheduler::EndRoutine(std::uint64_t id) {
  // The entry leaves the slots before the frame is destroyed, so destructors in the frame that ask
  // after this id find it ended.
  RoutineEntry e = routines_.Erase(id);
  if (Component* c = e.owner.Get()) --c->routineCount_;
  if (e.handle) e.handle.destroy();
}

void WaitScheduler::ResumeRoutines(WaitKind only) {
  if (routineOrder_.empty()) return;
  ++routinePasses_;
  // Routines started during the pass wait for the next one.
  const size_t n = routineOrder_.size();
  for (size_t i = 0; i < n; ++i) {
    const std::uint64_t id = routineOrder_[i];
    RoutineEntry* e = routines_.Find(id);
    // A running routine is further up the call stack, and resuming it again would be undefined.
    if (!e || e->running) continue;
    Component* owner = e->owner.Get();
    // An inactive object's routines end here instead of pausing; activating it again doesn't bring
    // them back.
    if (!owner || !owner->gameObject()->activeInHierarchy() || e->stop) {
      EndRoutine(id);
      continue;
    }
    bool ready = false;
    try {
      ready = WaitReady(e->handle.promise().wait, e->suspendedFrame, only);
    } catch (...) {
      Log::CurrentException("routine wait");
      EndRoutine(id);
      continue;
    }
    if (ready) ResumeRoutine(id);
  }
  --routinePasses_;
  Compact(routineOrder_, routines_);
}

void WaitScheduler::StopRoutine(std::uint64_t id) {
  RoutineEntry* e = routines_.Find(id);
  if (!e) return;
  if (e->running) e->stop = true;  // ends when it suspends
  else EndRoutine(id);
}

void WaitScheduler::StopRoutinesOf(Component& owner) {
  // The size is read again each round because ending a frame can run code that adds routines. Ids
  // stay in the list, as a pass may be walking it by index.
  for (size_t i = 0; i < routineOrder_.size(); ++i) {
    const std::uint64_t id = routineOrder_[i];
    RoutineEntry* e = routines_.Find(id);
    if (!e || e->owner.Get() != &owner) continue;
    if (e->running) e->stop = true;
    else EndRoutine(id);
  }
}

// ---------------------------------------------------------------- task waits

void WaitScheduler::ScheduleTaskWait(std::coroutine_handle<> handle, RoutineWait wait, bool* failed) {
  taskWaits_.push_back({handle, std::move(wait), time_.frameCount, failed});
}

// Requires that the failed flag was set for this frame, which means a failure was stored. It is
// erased before the throw, so a later frame at the same address cannot meet it.
void WaitScheduler::RethrowTaskFailure(void* frame) {
  auto it = std::find_if(taskFailures_.begin(), taskFailures_.end(), [frame](auto& f) { return f.first == frame; });
  std::exception_ptr error = it->second;
  taskFailures_.erase(it);
  std::rethrow_exception(error);
}

void WaitScheduler::ResumeTaskWaits(WaitKind only) {
  if (taskWaits_.empty()) return;
  std::vector<TaskWait> ready;
  std::vector<TaskWait> keep;
  // Predicates may schedule new waits during the sweep; those go into the emptied member, not the
  // list being walked.
  auto waits = std::move(taskWaits_);
  taskWaits_.clear();
  for (auto& w : waits) {
    bool go = false;
    try {
      go = WaitReady(w.wait, w.suspendedFrame, only);
    } catch (...) {
      // The task goes on with the failure, at its co_await.
      if (w.failed) {
        taskFailures_.emplace_back(w.handle.address(), std::current_exception());
        *w.failed = true;
      } else {
        Log::CurrentException("task wait");
      }
      // A failed wait counts as over, so its task is resumed instead of throwing again in each
      // pass.
      go = true;
    }
    (go ? ready : keep).push_back(std::move(w));
  }
  // Waits made by predicates during the sweep stay behind the ones already waiting.
  for (auto& w : taskWaits_) keep.push_back(std::move(w));
  taskWaits_ = std::move(keep);
  // Resumed last, when the member list is whole again, so waits these tasks make are appended to
  // it.
  for (auto& w : ready) w.handle.resume();
}

void WaitScheduler::DestroyTaskWaits() {
  auto waits = std::move(taskWaits_);
  taskWaits_.clear();
  for (auto& w : waits)
    if (w.handle) w.handle.destroy();
}

void WaitScheduler::ResumeWaits(WaitKind only) {
  ResumeRoutines(only);
  ResumeTaskWaits(only);
}

// ---------------------------------------------------------------- delayed calls

std::uint64_t WaitScheduler::Invoke(std::function<void()> fn, double seconds, bool realTime, Ref<Component> owner,
                                    double repeatInterval) {
  InvokeEntry e;
  e.fn = std::move(fn);
  e.realTime = realTime;
  e.at = (realTime ? time_.unscaledTime : time_.time) + std::max(0.0, seconds);
  e.interval = repeatInterval;
  // Remembered apart from the reference, so a call whose owner has died can be told from one that
  // never had an owner.
  e.hasOwner = !owner.IsEmpty();
  e.owner = std::move(owner);
  const std::uint64_t id = invokes_.Insert(std::move(e));
  invokeOrder_.push_back(id);
  return id;
}

void WaitScheduler::CancelInvoke(std::uint64_t id) {
  if (invokes_.Find(id)) invokes_.Erase(id);
}

void WaitScheduler::RunInvokes() {
  if (invokeOrder_.empty()) return;
  // Calls made during the pass wait for the next one.
  const size_t n = invokeOrder_.size();
  for (size_t i = 0; i < n; ++i) {
    const std::uint64_t id = invokeOrder_[i];
    InvokeEntry* e = invokes_.Find(id);
    if (!e) continue;
    if (e->hasOwner && !e->owner) {
      invokes_.Erase(id);
      continue;
    }
    const double now = e->realTime ? time_.unscaledTime : time_.time;
    if (now + 1e-9 < e->at) continue;
    std::function<void()> fn;
    if (e->interval > 0) {
      // Counted from the due time, not from now, so late frames cause no drift: due at 2.0 with
      // interval 0.5 and run at 2.1, it is next due at 2.5. After a long frame it catches up one
      // call per pass.
      e->at += e->interval;
      // Copied, because the call may cancel itself and destroy the entry's function while it runs.
      fn = e->fn;  // stays for the next round
    } else {
      // Taken out before it runs, so inside the call its own id is no longer pending.
      fn = invokes_.Erase(id).fn;
    }
    try {
      fn();
    } catch (...) {
      Log::CurrentException("delayed call");
    }
  }
  Compact(invokeOrder_, invokes_);
}

void WaitScheduler::StopAll() {
  for (std::uint64_t id : routineOrder_)
    if (RoutineEntry* e = routines_.Find(id)) {
      Routine::Handle h = e->handle;
      routines_.Erase(id);
      if (h) h.destroy();
    }
  routineOrder_.clear();
  for (std::uint64_t id : invokeOrder_)
    if (invokes_.Find(id)) invokes_.Erase(id);
  invokeOrder_.clear();
}

}  // namespace engine
