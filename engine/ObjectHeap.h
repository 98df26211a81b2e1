// Where objects and components live: size classes carved from large blocks, without the
// per-allocation header and rounding of the general heap, which a model of tens of thousands of
// small objects would otherwise pay four times per voxel. Freed slots are kept for the next
// object of the same size. Main thread only, like the objects. Sanitizer builds use the
// general heap, so their checks still see every object. The heap is the process's: runs come
// and go, its blocks stay for the next.
#pragma once
#include <cstddef>

namespace engine::detail {

void* AllocateObject(std::size_t size);
void FreeObject(void* p, std::size_t size) noexcept;
// Bytes taken from the system for objects, free slots included (for counters).
std::size_t ObjectHeapBytes();

}  // namespace engine::detail
