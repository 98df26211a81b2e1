#include "engine/render/StreamGeometry.h"

namespace engine::render {

void StreamGeometry::SetState(const StreamBatch& state) {
  state_ = state;
  haveState_ = true;
}

void StreamGeometry::Touch() {
  if (!haveState_) {
    state_ = StreamBatch{};
    haveState_ = true;
  }
  auto at = static_cast<std::uint32_t>(indices_.size());
  if (batches_.empty() || !batches_.back().SameState(state_) ||
      batches_.back().firstIndex + batches_.back().indexCount != at) {
    StreamBatch b = state_;
    b.firstIndex = at;
    b.indexCount = 0;
    batches_.push_back(std::move(b));
  }
}

std::uint32_t StreamGeometry::AddVertex(const StreamVertex& v) {
  vertices_.push_back(v);
  return static_cast<std::uint32_t>(vertices_.size() - 1);
}

void StreamGeometry::AddIndex(std::uint32_t i) {
  Touch();
  indices_.push_back(i);
  ++batches_.back().indexCount;
}

void StreamGeometry::AddTriangle(const StreamVertex& a, const StreamVertex& b, const StreamVertex& c) {
  std::uint32_t ia = AddVertex(a), ib = AddVertex(b), ic = AddVertex(c);
  AddIndex(ia);
  AddIndex(ib);
  AddIndex(ic);
}

void StreamGeometry::AddQuad(const StreamVertex& a, const StreamVertex& b, const StreamVertex& c,
                             const StreamVertex& d) {
  std::uint32_t ia = AddVertex(a), ib = AddVertex(b), ic = AddVertex(c), id = AddVertex(d);
  Touch();
  indices_.insert(indices_.end(), {ia, ib, ic, ia, ic, id});
  batches_.back().indexCount += 6;
}

}  // namespace engine::render
