/*
 * Collects vertices and indices and cuts the indices into runs, one batch for each stretch of
 * equal state. SetState only records the state; the calls that write indices go through Touch
 * first, which opens a batch if one is needed, and then raise that batch's indexCount by what they
 * wrote.
 */
#include "engine/render/StreamGeometry.h"

#include <algorithm>

namespace engine::render {

void StreamGeometry::SetState(const StreamBatch& state) {
  state_ = state;
  haveState_ = true;
}

// Must run before the indices are written, because a new batch takes the current index count as
// its firstIndex. Without a SetState call it uses a default StreamBatch; a recorded state outlives
// Clear.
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

// The pointer leads into vertices_, so it holds only until more vertices are added. With 8
// vertices present and a count of 2, the quads start at 8 and 12, and the first gets indices 8, 9,
// 10, 8, 10, 11.
StreamVertex* StreamGeometry::AppendQuads(size_t count) {
  const auto first = static_cast<std::uint32_t>(vertices_.size());
  vertices_.resize(vertices_.size() + count * 4);
  if (count == 0) return vertices_.data() + first;
  Touch();
  const size_t at = indices_.size();
  indices_.resize(at + count * 6);
  std::uint32_t* out = indices_.data() + at;
  for (std::uint32_t q = 0, v = first; q < count; ++q, v += 4, out += 6) {
    out[0] = v, out[1] = v + 1, out[2] = v + 2, out[3] = v, out[4] = v + 2, out[5] = v + 3;
  }
  batches_.back().indexCount += static_cast<std::uint32_t>(count * 6);
  return vertices_.data() + first;
}

void StreamGeometry::DropQuads(size_t count) {
  // Limited to the last run, so earlier runs stay whole: asked for 5 with 12 indices in it, this
  // drops 2.
  count = std::min({count, vertices_.size() / 4, static_cast<size_t>(batches_.empty() ? 0 : batches_.back().indexCount / 6)});
  vertices_.resize(vertices_.size() - count * 4);
  indices_.resize(indices_.size() - count * 6);
  if (count) batches_.back().indexCount -= static_cast<std::uint32_t>(count * 6);
  if (!batches_.empty() && batches_.back().indexCount == 0) batches_.pop_back();
}

}  // namespace engine::render
