#include "engine/render/InstanceBatch.h"

#include <algorithm>
#include <cstring>

namespace engine::render {

namespace {
// Slots this close are sent in one run: re-sending a few unchanged instances is cheaper than
// another buffer call.
constexpr std::uint32_t kMergeGap = 16;
}  // namespace

InstanceBatch::InstanceBatch(std::uint64_t id, MeshPtr mesh, MaterialPtr material)
    : id_(id), mesh_(std::move(mesh)), material_(std::move(material)) {}

void InstanceBatch::GrowDirtyFlags(std::uint32_t slot) {
  dirtyFlag_.resize(std::max<size_t>(slot + 1, dirtyFlag_.size() * 2), 0);
}

std::uint32_t InstanceBatch::Add(std::uint32_t owner, const InstanceGpu& data) {
  auto slot = static_cast<std::uint32_t>(data_.size());
  data_.push_back(data);
  owners_.push_back(owner);
  MarkDirty(slot);
  return slot;
}

std::uint32_t InstanceBatch::Remove(std::uint32_t slot) {
  auto last = static_cast<std::uint32_t>(data_.size() - 1);
  std::uint32_t moved = kNoOwner;
  if (slot != last) {
    data_[slot] = data_[last];
    owners_[slot] = owners_[last];
    moved = owners_[slot];
    MarkDirty(slot);
  }
  data_.pop_back();
  owners_.pop_back();
  return moved;
}

void InstanceBatch::Write(std::uint32_t slot, const InstanceGpu& data) {
  data_[slot] = data;
  MarkDirty(slot);
}

void InstanceBatch::TakeDirtyRuns(std::vector<SlotRange>& out) {
  out.clear();
  const auto count = static_cast<std::uint32_t>(data_.size());
  auto add = [&](std::uint32_t slot) {
    if (!out.empty() && slot <= out.back().first + out.back().count + kMergeGap)
      out.back().count = slot - out.back().first + 1;
    else
      out.push_back({slot, 1});
  };
  if (dirty_.size() * 2 > count) {
    // Most of the batch changed (flying debris): one run from the first changed slot to the
    // last, which re-sends at most as many unchanged ones, and no sorting.
    std::uint32_t first = count, last = 0;
    for (std::uint32_t slot : dirty_) {
      if (slot >= count) continue;  // removed since it was written
      first = std::min(first, slot);
      last = std::max(last, slot);
    }
    std::memset(dirtyFlag_.data(), 0, dirtyFlag_.size());
    dirty_.clear();
    if (first < count) out.push_back({first, last - first + 1});
    return;
  }
  if (dirty_.size() * 8 > count) {
    // Much of the batch changed: walking the flags in slot order is cheaper than sorting.
    for (std::uint32_t slot : dirty_)
      if (slot >= count) dirtyFlag_[slot] = 0;  // removed since it was written
    const std::uint32_t end = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(dirtyFlag_.size()));
    for (std::uint32_t slot = 0; slot < end; ++slot) {
      if (!dirtyFlag_[slot]) continue;
      dirtyFlag_[slot] = 0;
      add(slot);
    }
    dirty_.clear();
    return;
  }
  // Debris written in slot order arrives sorted: skip the sort then.
  if (!std::is_sorted(dirty_.begin(), dirty_.end())) std::sort(dirty_.begin(), dirty_.end());
  for (std::uint32_t slot : dirty_) {
    dirtyFlag_[slot] = 0;
    if (slot >= count) continue;  // removed since it was written
    add(slot);
  }
  dirty_.clear();
}

}  // namespace engine::render
