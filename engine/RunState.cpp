/*
 * Makes a new store and its object table current, and on destruction empties the store and puts
 * the previous pair back, so nested stores must end in reverse order. Slots serve the lookups
 * while made_ owns the objects.
 */
#include "engine/RunState.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "engine/ObjectTable.h"

namespace engine {

namespace detail {
std::size_t NewRunStateSlot() {
  static std::atomic<std::size_t> next{0};
  std::size_t slot = next++;
  assert(slot < RunStates::kMaxKinds && "more kinds of per-run state than RunStates::kMaxKinds");
  return slot;
}
void NoRunningEngine(const char* type) {
  std::fprintf(stderr, "per-run state %s asked for while no engine runs\n", type);
  std::abort();
}
}  // namespace detail

RunStates::RunStates() : previous_(current_), objects_(detail::MakeRunObjectTable()) {
  previousObjects_ = detail::InstallObjectTable(objects_.get());
  current_ = this;
}

RunStates::~RunStates() {
  // Newest first; a state made while another is destroyed joins the end and goes next.
  while (!made_.empty()) {
    Made doomed = std::move(made_.back());
    made_.pop_back();
    // Cleared before the object dies, so a lookup from its destructor does not return the dying
    // object.
    slots_[doomed.slot].store(nullptr, std::memory_order_release);
    doomed.owner.reset();
  }
  current_ = previous_;
  detail::InstallObjectTable(previousObjects_);
}

// Get calls this with makeMutex_ held; the release store pairs with its acquire loads, so a thread
// that sees the pointer sees a finished object.
void RunStates::Put(std::size_t slot, void* raw, std::shared_ptr<void> owner) {
  slots_[slot].store(raw, std::memory_order_release);
  made_.push_back({slot, std::move(owner)});
}

}  // namespace engine
