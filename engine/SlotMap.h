// Stable handles to objects kept in a vector: an index plus a generation, so a handle to a
// removed object tests dead and never reaches the object that reused its slot.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <typename Tag>
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 never names a live object
  bool Valid() const { return generation != 0; }
  explicit operator bool() const { return Valid(); }
  bool operator==(const Handle&) const = default;
};

template <typename T, typename Tag>
class SlotMap {
 public:
  using Id = Handle<Tag>;

  Id Insert(T value) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.value = std::move(value);
    s.live = true;
    ++size_;
    return {index, s.generation};
  }

  bool Erase(Id id) {
    Slot* s = Find(id);
    if (!s) return false;
    s->value = T{};  // lets go of what it held now, not when the slot is reused
    s->live = false;
    if (++s->generation == 0) s->generation = 1;
    free_.push_back(id.index);
    --size_;
    return true;
  }

  T* Get(Id id) {
    Slot* s = Find(id);
    return s ? &s->value : nullptr;
  }
  const T* Get(Id id) const { return const_cast<SlotMap*>(this)->Get(id); }
  // The object at a raw index, when one lives there (for walking by index).
  T* AtIndex(std::uint32_t index) {
    return index < slots_.size() && slots_[index].live ? &slots_[index].value : nullptr;
  }
  Id IdAt(std::uint32_t index) const { return {index, slots_[index].generation}; }
  std::uint32_t Capacity() const { return static_cast<std::uint32_t>(slots_.size()); }
  std::size_t Size() const { return size_; }

  // Calls f(id, value) for every live object in slot order.
  template <typename F>
  void ForEach(F&& f) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].live) f(Id{i, slots_[i].generation}, slots_[i].value);
  }
  template <typename F>
  void ForEach(F&& f) const {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].live) f(Id{i, slots_[i].generation}, slots_[i].value);
  }

 private:
  // The value in place with a live flag beside the generation (not an optional around it), so
  // a small value's slot takes no word for the flag alone. T is default-constructible.
  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool live = false;
  };
  Slot* Find(Id id) {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.live && s.generation == id.generation ? &s : nullptr;
  }

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t size_ = 0;
};

}  // namespace engine
