/*
 * Serves small allocations from a free list per size class, or else by advancing an offset through
 * the current block. Slots carry no header, so FreeObject must receive the size given to
 * AllocateObject: both derive the heap and the class from it. Nothing here locks.
 */
#include "engine/ObjectHeap.h"

#include <memory>
#include <new>
#include <vector>

namespace engine::detail {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 8;
constexpr std::size_t kLargest = 1024;  // bigger objects are rare: the general heap takes them
constexpr std::size_t kBlock = 256 * 1024;

class Heap {
 public:
  void* Allocate(std::size_t size) {
    const std::size_t cls = ClassOf(size);
    if (FreeSlot* s = free_[cls]) {
      free_[cls] = s->next;
      return s;
    }
    const std::size_t bytes = cls * kGrain;
    // Sizes that are multiples of 16 may hold 16-aligned members; keep them on 16.
    if (bytes % 16 == 0) {
      const std::size_t pad = used_ % 16;
      if (pad) used_ += 16 - pad;
    }
    // Whatever remains of the old block is left unused when a request does not fit.
    if (!block_ || used_ + bytes > kBlock) {
      blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[kBlock]));
      block_ = blocks_.back().get();
      used_ = 0;
    }
    void* p = block_ + used_;
    used_ += bytes;
    return p;
  }
  void Free(void* p, std::size_t size) noexcept {
    const std::size_t cls = ClassOf(size);
    auto* s = static_cast<FreeSlot*>(p);
    s->next = free_[cls];
    free_[cls] = s;
  }
  std::size_t Bytes() const { return blocks_.size() * kBlock; }

 private:
  // The link is written into the freed slot's own memory, so the list costs no extra space.
  struct FreeSlot {
    FreeSlot* next;
  };
  // Rounds up to whole grains: 17 to 24 bytes all become class 3. Size 1024 is class 128, hence
  // the extra array entry below.
  static std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }
  FreeSlot* free_[kLargest / kGrain + 1] = {};
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* block_ = nullptr;
  std::size_t used_ = 0;
};

// Never destroyed: objects torn down during exit still give their slots back.
Heap& TheHeap() {
  static Heap* heap = new Heap();
  return *heap;
}

}  // namespace

void* AllocateObject(std::size_t size) {
  // Zero must bypass the pool, as class 0 would hand out slots of no bytes.
  if (!kPooled || size > kLargest || size == 0) return ::operator new(size);
  return TheHeap().Allocate(size);
}

void FreeObject(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!kPooled || size > kLargest || size == 0) {
    ::operator delete(p, size);
    return;
  }
  TheHeap().Free(p, size);
}

std::size_t ObjectHeapBytes() { return kPooled ? TheHeap().Bytes() : 0; }

}  // namespace engine::detail
