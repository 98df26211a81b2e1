#include "engine/render/InstanceBatch.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/render/Image.h"

namespace engine::render {

namespace {
// Slots this close are sent in one run: re-sending a few unchanged instances is cheaper than
// another buffer call.
constexpr std::uint32_t kMergeGap = 16;
// A list of written slots that once held a whole model keeps its room only while frames still
// fill a good part of it.
constexpr size_t kKeptDirtyRoom = 4096;
}  // namespace

InstanceGpu InstanceGpu::Pack(const Mat4& model, std::optional<Color> color) {
  InstanceGpu g;
  g.SetModel(model);
  g.SetColor(color);
  return g;
}

void InstanceGpu::SetModel(const Mat4& model) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) rows[r * 4 + c] = model.m[c * 4 + r];
}

Mat4 InstanceGpu::Model() const {
  Mat4 m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[c * 4 + r] = rows[r * 4 + c];
  return m;
}

bool InstanceGpu::SameModel(const Mat4& model) const {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (rows[r * 4 + c] != model.m[c * 4 + r]) return false;
  return true;
}

void InstanceGpu::SetColor(std::optional<Color> c) {
  const Rgba8 v = Rgba8::FromColor(c.value_or(Color::White()));
  color[0] = v.r;
  color[1] = v.g;
  color[2] = v.b;
  color[3] = v.a;
  ownColor = c ? 1 : 0;
  unused[0] = unused[1] = unused[2] = 0;
}

std::optional<Color> InstanceGpu::OwnColor() const {
  if (!ownColor) return std::nullopt;
  return Rgba8{color[0], color[1], color[2], color[3]}.ToColor();
}

InstanceBatch::InstanceBatch(std::uint64_t id, MeshPtr mesh, MaterialPtr material)
    : id_(id), mesh_(std::move(mesh)), material_(std::move(material)) {}

void InstanceBatch::GrowDirtyFlags(std::uint32_t slot) {
  dirtyFlag_.resize(std::max<size_t>(slot + 1, dirtyFlag_.size() * 2), 0);
}

std::uint32_t InstanceBatch::Append(std::uint32_t owner, const InstanceGpu& data) {
  auto slot = static_cast<std::uint32_t>(data_.size());
  data_.push_back(data);
  owners_.push_back(owner);
  return slot;
}

void InstanceBatch::PopBack() {
  data_.pop_back();
  owners_.pop_back();
  if (shown_ > data_.size()) shown_ = static_cast<std::uint32_t>(data_.size());
}

void InstanceBatch::Swap(std::uint32_t a, std::uint32_t b) {
  if (a == b) return;
  std::swap(data_[a], data_[b]);
  std::swap(owners_[a], owners_[b]);
  MarkDirty(a);
  MarkDirty(b);
}

void InstanceBatch::GrowShown() {
  if (shown_ >= data_.size()) return;
  ++shown_;
  MarkDirty(shown_ - 1);
}

void InstanceBatch::ShrinkShown() {
  if (shown_ > 0) --shown_;
}

void InstanceBatch::Write(std::uint32_t slot, const InstanceGpu& data) {
  data_[slot] = data;
  MarkDirty(slot);
}

void InstanceBatch::TakeDirtyRuns(std::vector<SlotRange>& out) {
  out.clear();
  const std::uint32_t count = shown_;  // slots at or past it were switched off or removed since written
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
    ForgetDirty();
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
    ForgetDirty();
    return;
  }
  // Debris written in slot order arrives sorted: skip the sort then.
  if (!std::is_sorted(dirty_.begin(), dirty_.end())) std::sort(dirty_.begin(), dirty_.end());
  for (std::uint32_t slot : dirty_) {
    dirtyFlag_[slot] = 0;
    if (slot >= count) continue;  // removed since it was written
    add(slot);
  }
  ForgetDirty();
}

void InstanceBatch::ForgetDirty() {
  const size_t taken = dirty_.size();
  dirty_.clear();
  if (dirty_.capacity() > kKeptDirtyRoom && dirty_.capacity() > 8 * taken) dirty_ = {};
}

}  // namespace engine::render
