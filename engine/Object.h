// Objects and weak handles. Every GameObject and Component has a slot in one object table;
// a Ref<T> holds the slot and its generation, so a handle to a destroyed object tests dead
// and never dangles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Objects and components are made in the object heap (engine/ObjectHeap.h).
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  std::uint32_t InstanceId() const { return slot_; }
  // Kept in the object table only, so an object carries just its slot.
  std::uint32_t Generation() const;

  // Looks up a live object; null for a stale or empty handle.
  static Object* Lookup(std::uint32_t slot, std::uint32_t generation);
  static size_t LiveCount();

 private:
  std::uint32_t slot_ = 0;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit from a live pointer, like a handle should be
    if (p) {
      slot_ = p->InstanceId();
      generation_ = p->Generation();
    }
  }
  template <typename U>
  Ref(const Ref<U>& o) : slot_(o.Slot()), generation_(o.GenerationValue()) {
    static_assert(std::is_base_of_v<T, U>, "Ref conversion only to a base");
  }

  T* Get() const { return static_cast<T*>(Object::Lookup(slot_, generation_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool Alive() const { return Get() != nullptr; }
  void Reset() { slot_ = generation_ = 0; }
  bool operator==(const Ref& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
  bool operator==(const T* p) const { return Get() == p; }
  bool IsEmpty() const { return slot_ == 0; }

  std::uint32_t Slot() const { return slot_; }
  std::uint32_t GenerationValue() const { return generation_; }

 private:
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
