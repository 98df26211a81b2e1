// An object's components, owned, in the order they were added. Up to three live inside the
// object itself (a voxel has three), more move to the heap; it reads like a vector of
// unique_ptr: index, iterate, push_back, erase.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "engine/Component.h"

namespace engine {

class ComponentList {
 public:
  using Owned = std::unique_ptr<Component>;

  ComponentList() = default;
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() {
    Owned* d = data();
    for (std::uint32_t i = 0; i < size_; ++i) d[i].~Owned();
    if (OnHeap()) ::operator delete(heap_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Owned* begin() { return data(); }
  Owned* end() { return data() + size_; }
  const Owned* begin() const { return data(); }
  const Owned* end() const { return data() + size_; }
  Owned& operator[](std::size_t i) { return data()[i]; }
  const Owned& operator[](std::size_t i) const { return data()[i]; }

  void push_back(Owned c) {
    if (size_ == capacity_) Grow();
    new (data() + size_) Owned(std::move(c));
    ++size_;
  }
  // Removes one and closes the gap; returns the position after it.
  Owned* erase(Owned* at) {
    Owned* d = data();
    for (Owned* p = at; p + 1 < d + size_; ++p) *p = std::move(p[1]);
    d[--size_].~Owned();
    return at;
  }

 private:
  static constexpr std::uint32_t kInline = 3;
  bool OnHeap() const { return capacity_ > kInline; }
  Owned* data() { return OnHeap() ? heap_ : std::launder(reinterpret_cast<Owned*>(inline_)); }
  const Owned* data() const {
    return OnHeap() ? heap_ : std::launder(reinterpret_cast<const Owned*>(inline_));
  }
  void Grow() {
    const std::uint32_t capacity = capacity_ * 2;
    auto* moved = static_cast<Owned*>(::operator new(capacity * sizeof(Owned)));
    Owned* d = data();
    for (std::uint32_t i = 0; i < size_; ++i) {
      new (moved + i) Owned(std::move(d[i]));
      d[i].~Owned();
    }
    if (OnHeap()) ::operator delete(heap_);
    heap_ = moved;
    capacity_ = capacity;
  }

  union {
    alignas(Owned) std::byte inline_[kInline * sizeof(Owned)];
    Owned* heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = kInline;
};

}  // namespace engine
