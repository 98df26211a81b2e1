// Everything that waits on the frame loop: routines (resumed in the order they started), task
// waits (in the order they were made) and delayed calls (in the order they were made).
//
// Routines and delayed calls are named by an id that holds a slot and its generation, so
// stopping, cancelling or asking after one goes straight to its entry, and an old id never
// reaches the entry that took its slot over.
//
// Routines and tasks share one readiness rule (WaitReady). When a WaitUntil predicate throws,
// a routine is stopped and the failure logged (nobody awaits a routine's result), while a task
// is resumed with the exception, which its co_await rethrows.
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SlotMap.h"
#include "engine/Time.h"

namespace engine {

class Component;

class InvokeHandle {
 public:
  InvokeHandle() = default;
  explicit InvokeHandle(std::uint64_t id) : id_(id) {}
  void Cancel();
  bool Pending() const;
  std::uint64_t Id() const { return id_; }

 private:
  std::uint64_t id_ = 0;
};

// Entries named by one 64-bit id, the generation above the slot's index; 0 names nothing.
template <typename T>
class GenerationSlots {
 public:
  std::uint64_t Insert(T value) { return Pack(map_.Insert(std::move(value))); }
  T* Find(std::uint64_t id) { return map_.Get(Unpack(id)); }
  const T* Find(std::uint64_t id) const { return map_.Get(Unpack(id)); }
  // Takes a live entry out; its id is dead from now on.
  T Erase(std::uint64_t id) {
    T taken = std::move(*map_.Get(Unpack(id)));
    map_.Erase(Unpack(id));
    return taken;
  }

 private:
  struct Tag {};
  static std::uint64_t Pack(Handle<Tag> h) { return (static_cast<std::uint64_t>(h.generation) << 32) | h.index; }
  static Handle<Tag> Unpack(std::uint64_t id) {
    return {static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(id >> 32)};
  }
  SlotMap<T, Tag> map_;
};

class WaitScheduler {
 public:
  explicit WaitScheduler(const TimeState& time) : time_(time) {}
  WaitScheduler(const WaitScheduler&) = delete;
  WaitScheduler& operator=(const WaitScheduler&) = delete;

  // Whether a wait made in suspendedFrame is over in the pass for `only` (None: the frame's
  // routine pass; EndOfFrame, FixedStep: those passes). A throwing predicate's exception passes through.
  bool WaitReady(const RoutineWait& wait, std::uint64_t suspendedFrame, WaitKind only) const;

  // Routines: the first start runs the routine up to its first suspension; 0 when it ended there.
  std::uint64_t StartRoutine(Component& owner, Routine::Handle handle);
  std::uint64_t StartChildRoutine(std::uint64_t parentId, Routine::Handle child);
  void StopRoutine(std::uint64_t id);
  void StopRoutinesOf(Component& owner);
  bool RoutineRunning(std::uint64_t id) const { return routines_.Find(id) != nullptr; }

  // Task waits. failed, when given, is set when the wait ended in a failure, which
  // RethrowTaskFailure then hands over for the frame's address.
  void ScheduleTaskWait(std::coroutine_handle<> handle, RoutineWait wait, bool* failed);
  [[noreturn]] void RethrowTaskFailure(void* frame);
  size_t PendingTaskWaits() const { return taskWaits_.size(); }
  // Destroys the frames of tasks still waiting (the engine going away).
  void DestroyTaskWaits();

  // Delayed calls; one bound to an owner is dropped once the owner is gone.
  std::uint64_t Invoke(std::function<void()> fn, double seconds, bool realTime, Ref<Component> owner,
                       double repeatInterval);
  void CancelInvoke(std::uint64_t id);
  bool InvokePending(std::uint64_t id) const { return invokes_.Find(id) != nullptr; }

  // The passes: routines, then task waits, for the given kind of pass; then the delayed calls.
  void ResumeWaits(WaitKind only);
  void RunInvokes();
  // Ends every routine and drops every delayed call (shutdown).
  void StopAll();

 private:
  struct RoutineEntry {
    Ref<Component> owner;
    Routine::Handle handle;
    std::uint64_t suspendedFrame = 0;
    bool running = false;
    bool stop = false;
  };
  struct TaskWait {
    std::coroutine_handle<> handle;
    RoutineWait wait;
    std::uint64_t suspendedFrame = 0;
    bool* failed = nullptr;
  };
  struct InvokeEntry {
    std::function<void()> fn;
    double at = 0;
    double interval = -1;
    bool realTime = false;
    bool hasOwner = false;
    Ref<Component> owner;
  };

  std::uint64_t AddRoutine(Ref<Component> owner, Routine::Handle handle);
  void ResumeRoutine(std::uint64_t id);
  void EndRoutine(std::uint64_t id);
  void ResumeRoutines(WaitKind only);
  void ResumeTaskWaits(WaitKind only);
  static void Compact(std::vector<std::uint64_t>& order, auto& slots);

  const TimeState& time_;
  GenerationSlots<RoutineEntry> routines_;
  std::vector<std::uint64_t> routineOrder_;  // start order; ids of ended routines are dropped after a pass
  std::vector<TaskWait> taskWaits_;
  std::vector<std::pair<void*, std::exception_ptr>> taskFailures_;
  GenerationSlots<InvokeEntry> invokes_;
  std::vector<std::uint64_t> invokeOrder_;
  int routinePasses_ = 0;  // passes under way (a routine may start others during one)
};

}  // namespace engine
