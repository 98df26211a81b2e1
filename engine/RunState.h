// Per-run state. Whatever lives for one run of the engine (a registry, a cache, the list of the
// enabled things of a kind, a subsystem's "static" events or its one instance of something) is a
// plain struct that the engine holds: made on first use, destroyed with the engine after its
// scenes and services, newest first. A fresh engine (each TestEngine) starts without any of it,
// so there is nothing to reset between runs and nothing a second run can inherit.
//
//   struct CanvasRun {                       // in the .cpp that owns the state
//     std::vector<Canvas*> enabled;
//     std::uint64_t enableCounter = 0;
//   };
//   auto& run = engine::RunState<CanvasRun>();  // the current engine's one CanvasRun
//
// A static accessor that many callers use (Stores::Save(), a settings Instance()) stays as it is
// and reads through RunState, so callers keep their calls. The lookup is an indexed load, cheap
// enough for per-frame code (keep the reference in a local in loops) and safe from worker
// threads; the state itself guards what those threads share. Only what truly lives for the process stays a static, and its header
// says so.
#pragma once
#include <atomic>
#include <cassert>
#include <cstddef>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace engine {

namespace detail {
struct ObjectTable;
std::size_t NewRunStateSlot();
[[noreturn]] void NoRunningEngine(const char* type);
}  // namespace detail

// The engine's store of per-run state. The engine holds it as its first base, so it is made
// before and destroyed after everything else of the engine, the object table included.
class RunStates {
 public:
  RunStates();
  ~RunStates();
  RunStates(const RunStates&) = delete;
  RunStates& operator=(const RunStates&) = delete;

  // The current engine's store; null when no engine runs.
  static RunStates* Current() { return current_; }

  template <typename T>
  T& Get() {
    const std::size_t slot = SlotOf<T>();
    if (void* p = slots_[slot].load(std::memory_order_acquire)) return *static_cast<T*>(p);
    std::lock_guard lock(makeMutex_);
    if (void* p = slots_[slot].load(std::memory_order_acquire)) return *static_cast<T*>(p);
    auto made = std::make_shared<T>();
    T* raw = made.get();
    Put(slot, raw, std::move(made));
    return *raw;
  }
  template <typename T>
  T* Find() const {
    return static_cast<T*>(slots_[SlotOf<T>()].load(std::memory_order_acquire));
  }

  // Kinds of per-run state in the program; a fixed table, so a lookup from a worker thread
  // never meets a table being moved.
  static constexpr std::size_t kMaxKinds = 256;

 private:
  template <typename T>
  static std::size_t SlotOf() {
    static const std::size_t slot = detail::NewRunStateSlot();
    return slot;
  }
  void Put(std::size_t slot, void* raw, std::shared_ptr<void> owner);

  static inline RunStates* current_ = nullptr;
  RunStates* previous_ = nullptr;
  std::unique_ptr<detail::ObjectTable> objects_;
  detail::ObjectTable* previousObjects_ = nullptr;
  std::atomic<void*> slots_[kMaxKinds] = {};
  std::recursive_mutex makeMutex_;  // a state's constructor may ask for another
  struct Made {
    std::size_t slot;
    std::shared_ptr<void> owner;
  };
  std::vector<Made> made_;  // in the order made, destroyed newest first
};

// The current engine's one T (made on first use). Needs a running engine.
template <typename T>
T& RunState() {
  RunStates* states = RunStates::Current();
  if (!states) detail::NoRunningEngine(typeid(T).name());
  return states->Get<T>();
}

// The current engine's T if it was made, else null (also when no engine runs).
template <typename T>
T* FindRunState() {
  RunStates* states = RunStates::Current();
  return states ? states->Find<T>() : nullptr;
}

}  // namespace engine
