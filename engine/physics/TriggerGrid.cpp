/*
 * Stores sphere triggers in hashed cells by their centre and answers sweep, overlap and ray
 * queries over them. Add, Move and Remove go through Insert and Unlink, which keep the cell lists,
 * while a query checks the layer mask, takes a fresh stamp and lets VisitBox hand it candidates
 * for the exact sphere tests. Since an entry is filed by centre alone, boxes are widened by
 * maxRadius_, the largest radius seen so far. Queries are const but write the stamps and the dense
 * index, so two of them must not run at the same time on one grid.
 */
#include "engine/physics/TriggerGrid.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {
// The largest coordinate that, once KeyOf has shifted it by 2^20, still fits in 21 bits.
constexpr int kCoordLimit = (1 << 20) - 1;

int ClampCoord(float v) {
  // NaN and infinities go to cell 0. Clamping happens in float, before the cast, because casting a
  // float outside the range of int is undefined.
  if (!std::isfinite(v)) return 0;
  float f = std::floor(v);
  if (f > kCoordLimit) return kCoordLimit;
  if (f < -kCoordLimit) return -kCoordLimit;
  return static_cast<int>(f);
}
}  // namespace

// A cell size that is not finite or is at most 0.001 falls back to 0.5. cellSize_ is declared
// before invCellSize_, so it is already set when the inverse is computed.
TriggerGrid::TriggerGrid(float cellSize)
    : cellSize_(std::isfinite(cellSize) && cellSize > 1e-3f ? cellSize : 0.5f), invCellSize_(1.0f / cellSize_) {}

TriggerGrid::CellCoord TriggerGrid::CoordOf(Vec3 p) const {
  return {ClampCoord(p.x * invCellSize_), ClampCoord(p.y * invCellSize_), ClampCoord(p.z * invCellSize_)};
}

// Packs three 21-bit fields, x highest. The 2^20 shift makes negatives non-negative: -1 becomes
// 1048575 and 0 becomes 1048576. RebuildDense reverses this, so the two must change together.
std::uint64_t TriggerGrid::KeyOf(CellCoord c) {
  auto part = [](int v) { return static_cast<std::uint64_t>(v + (1 << 20)) & 0x1FFFFFu; };
  return (part(c.x) << 42) | (part(c.y) << 21) | part(c.z);
}

TriggerGrid::EntryId TriggerGrid::Add(Vec3 center, float radius, std::uint32_t owner, int layer, bool enabled) {
  EntryId id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<EntryId>(entries_.size());
    entries_.emplace_back();
  }
  // Taken only after emplace_back, which may move the storage of entries_.
  Entry& e = entries_[id];
  e.center = center;
  // With 0 as the first argument, std::max also turns a NaN radius into 0.
  e.radius = std::max(0.0f, radius);
  e.owner = owner;
  e.layer = static_cast<std::uint8_t>(layer & 31);
  e.enabled = enabled;
  e.alive = true;
  maxRadius_ = std::max(maxRadius_, e.radius);
  if (layerCounts_[e.layer]++ == 0) layers_ |= LayerBit(e.layer);
  ++live_;
  Insert(id);
  return id;
}

void TriggerGrid::Remove(EntryId id) {
  Entry& e = entries_[id];
  if (!e.alive) return;
  // Must run before the entry is reset, since it finds the cell through the old centre and
  // cellSlot.
  Unlink(id);
  if (--layerCounts_[e.layer] == 0) layers_ &= ~LayerBit(e.layer);
  // Clears alive, so removing the same id again does nothing until Add reuses it.
  e = Entry{};
  --live_;
  free_.push_back(id);
}

void TriggerGrid::Move(EntryId id, Vec3 center) {
  Entry& e = entries_[id];
  CellCoord a = CoordOf(e.center), b = CoordOf(center);
  if (a.x == b.x && a.y == b.y && a.z == b.z) {
    e.center = center;
    return;
  }
  // The centre changes between the two calls: Unlink looks up the old cell, Insert the new one.
  Unlink(id);
  e.center = center;
  Insert(id);
}

void TriggerGrid::SetRadius(EntryId id, float radius) {
  entries_[id].radius = std::max(0.0f, radius);
  // The entry stays in its cell, which depends on the centre alone. A smaller radius does not
  // lower maxRadius_, so queries stay correct but may visit more cells than needed.
  maxRadius_ = std::max(maxRadius_, entries_[id].radius);
}

void TriggerGrid::SetLayer(EntryId id, int layer) {
  Entry& e = entries_[id];
  auto next = static_cast<std::uint8_t>(layer & 31);
  if (next == e.layer) return;
  if (--layerCounts_[e.layer] == 0) layers_ &= ~LayerBit(e.layer);
  e.layer = next;
  if (layerCounts_[e.layer]++ == 0) layers_ |= LayerBit(e.layer);
}

std::uint32_t TriggerGrid::NextStamp() const {
  if (++stamp_ == 0) {  // wrapped: forget every visit so no cell looks visited by accident
    for (const Cell& c : cells_) c.stamp = 0;
    stamp_ = 1;
  }
  return stamp_;
}

std::uint32_t TriggerGrid::FindCellInHash(int x, int y, int z) const {
  auto it = cellIndex_.find(KeyOf({x, y, z}));
  return it == cellIndex_.end() ? detail::kNoIndex : it->second;
}

void TriggerGrid::RebuildDense() const {
  dense_.clear();
  denseValid_ = false;
  if (boundsMin_.x > boundsMax_.x) return;
  const std::int64_t sx = std::int64_t(boundsMax_.x) - boundsMin_.x + 1;
  const std::int64_t sy = std::int64_t(boundsMax_.y) - boundsMin_.y + 1;
  const std::int64_t sz = std::int64_t(boundsMax_.z) - boundsMin_.z + 1;
  // Cannot overflow: a side is at most 2^21 - 1 cells, so the product stays below 2^63.
  const std::int64_t volume = sx * sy * sz;
  // The array may have 4096 slots or eight per cell, whichever is more, up to 2^24. With 1000
  // cells the limit is 8000: a 20 x 20 x 20 box fits, a 21 x 20 x 20 one stays with the hash.
  if (volume > std::max<std::int64_t>(4096, std::int64_t(cells_.size()) * 8) || volume > (std::int64_t(1) << 24)) return;
  dense_.assign(static_cast<std::size_t>(volume), detail::kNoIndex);
  denseMin_ = boundsMin_;
  denseSize_ = {int(sx), int(sy), int(sz)};
  for (const auto& [key, index] : cellIndex_) {
    const int x = int((key >> 42) & 0x1FFFFF) - (1 << 20);
    const int y = int((key >> 21) & 0x1FFFFF) - (1 << 20);
    const int z = int(key & 0x1FFFFF) - (1 << 20);
    // z runs fastest, then y, then x; FindCell and Insert use the same layout.
    dense_[(std::size_t(x - denseMin_.x) * sy + (y - denseMin_.y)) * sz + (z - denseMin_.z)] = index;
  }
  denseValid_ = true;
}

void TriggerGrid::Insert(EntryId id) {
  Entry& e = entries_[id];
  CellCoord c = CoordOf(e.center);
  // The new cell's index is the size of cells_ before it grows. Cells are not erased when they
  // empty, so stored indices stay valid.
  auto [it, added] = cellIndex_.try_emplace(KeyOf(c), static_cast<std::uint32_t>(cells_.size()));
  if (added) {
    cells_.emplace_back();
    const int dx = c.x - denseMin_.x, dy = c.y - denseMin_.y, dz = c.z - denseMin_.z;
    if (denseValid_ && dx >= 0 && dy >= 0 && dz >= 0 && dx < denseSize_.x && dy < denseSize_.y && dz < denseSize_.z)
      dense_[(std::size_t(dx) * denseSize_.y + dy) * denseSize_.z + dz] = it->second;
    else
      denseValid_ = false, denseStale_ = true;  // rebuilt by the next query
  }
  Cell& cell = cells_[it->second];
  e.cellSlot = static_cast<std::uint32_t>(cell.entries.size());
  cell.entries.push_back(id);
  if (boundsMin_.x > boundsMax_.x) {
    boundsMin_ = boundsMax_ = c;
  } else {
    boundsMin_ = {std::min(boundsMin_.x, c.x), std::min(boundsMin_.y, c.y), std::min(boundsMin_.z, c.z)};
    boundsMax_ = {std::max(boundsMax_.x, c.x), std::max(boundsMax_.y, c.y), std::max(boundsMax_.z, c.z)};
  }
}

void TriggerGrid::Unlink(EntryId id) {
  Entry& e = entries_[id];
  const CellCoord c = CoordOf(e.center);
  const std::uint32_t index = FindCell(c.x, c.y, c.z);
  if (index == detail::kNoIndex) return;
  std::vector<EntryId>& list = cells_[index].entries;
  EntryId last = list.back();
  // Removes in constant time by moving the last id into the freed slot and correcting its
  // cellSlot. When id is itself the last, this changes nothing before the pop.
  list[e.cellSlot] = last;
  entries_[last].cellSlot = e.cellSlot;
  list.pop_back();
}

// Clips the segment to the occupied cells' box widened by margin; false when it misses it.
bool TriggerGrid::ClipToBounds(Vec3 from, Vec3 to, float margin, float& u0, float& u1) const {
  if (live_ == 0 || boundsMin_.x > boundsMax_.x) return false;
  const float lo[3] = {boundsMin_.x * cellSize_ - margin, boundsMin_.y * cellSize_ - margin,
                       boundsMin_.z * cellSize_ - margin};
  // Cell c spans c to c + 1 times the cell size, hence the + 1 on the upper side.
  const float hi[3] = {(boundsMax_.x + 1) * cellSize_ + margin, (boundsMax_.y + 1) * cellSize_ + margin,
                       (boundsMax_.z + 1) * cellSize_ + margin};
  u0 = 0;
  u1 = 1;
  for (int axis = 0; axis < 3; ++axis) {
    const float p = from[axis], d = to[axis] - from[axis];
    // A path parallel to this axis cannot be divided by d; it is either between the two planes all
    // along or misses.
    if (std::fabs(d) < 1e-12f) {
      if (p < lo[axis] || p > hi[axis]) return false;
      continue;
    }
    float a = (lo[axis] - p) / d, b = (hi[axis] - p) / d;
    if (a > b) std::swap(a, b);
    u0 = std::max(u0, a);
    u1 = std::min(u1, b);
    if (u0 > u1) return false;
  }
  return true;
}

template <typename Visit>
bool TriggerGrid::VisitBox(Vec3 boxMin, Vec3 boxMax, LayerMask mask, std::uint32_t stamp, Visit&& visit) const {
  if (denseStale_) {
    RebuildDense();
    denseStale_ = false;
  }
  // With cells of 0.5, a maxRadius_ of 0.25 and a box from 1.0 to 1.25 on x, the widened span is
  // 0.75 to 1.5, so cells 1 to 3 are visited. An entry centred at 0.9 can reach the box although
  // its own cell lies outside it.
  CellCoord a = CoordOf(boxMin - Vec3(maxRadius_, maxRadius_, maxRadius_));
  CellCoord b = CoordOf(boxMax + Vec3(maxRadius_, maxRadius_, maxRadius_));
  // Cutting to the occupied range keeps a huge box from looping over empty space; an empty grid's
  // inverted bounds give no iterations.
  a = {std::max(a.x, boundsMin_.x), std::max(a.y, boundsMin_.y), std::max(a.z, boundsMin_.z)};
  b = {std::min(b.x, boundsMax_.x), std::min(b.y, boundsMax_.y), std::min(b.z, boundsMax_.z)};
  for (int x = a.x; x <= b.x; ++x)
    for (int y = a.y; y <= b.y; ++y)
      for (int z = a.z; z <= b.z; ++z) {
        const std::uint32_t index = FindCell(x, y, z);
        if (index == detail::kNoIndex) continue;
        const Cell& cell = cells_[index];
        if (cell.stamp == stamp) continue;
        cell.stamp = stamp;
        for (EntryId id : cell.entries) {
          const Entry& e = entries_[id];
          if (!e.enabled || !MaskIncludes(mask, e.layer)) continue;
          if (!visit(id, e)) return false;
        }
      }
  return true;
}

void TriggerGrid::Sweep(Vec3 from, Vec3 to, float radius, LayerMask mask, std::vector<SweepHit>& out) const {
  if ((mask & layers_) == 0) return;
  const float reach = radius + maxRadius_;
  float u0, u1;
  if (!ClipToBounds(from, to, reach, u0, u1)) return;
  const Vec3 delta = to - from;
  const std::uint32_t stamp = NextStamp();
  // A long path is cut into pieces about four cells long, so its boxes hug it; a short one is one box.
  const float length = delta.Length() * (u1 - u0);
  // A clipped length of 5 with cells of 0.5 is 10 cells, or 2.5 groups of four, so 3 pieces.
  const int pieces = std::max(1, static_cast<int>(std::ceil(length * invCellSize_ * 0.25f)));
  const Vec3 r(radius, radius, radius);
  for (int i = 0; i < pieces; ++i) {
    const Vec3 p0 = from + delta * (u0 + (u1 - u0) * (float(i) / pieces));
    const Vec3 p1 = from + delta * (u0 + (u1 - u0) * (float(i + 1) / pieces));
    VisitBox(Vec3::Min(p0, p1) - r, Vec3::Max(p0, p1) + r, mask, stamp, [&](EntryId id, const Entry& e) {
      // Tested against the whole path, not the piece, so u is relative to from and to, and one
      // visit per entry is enough.
      if (auto u = SweptSphereEnter(from, delta, e.center, radius + e.radius)) out.push_back({id, *u});
      return true;
    });
  }
}

void TriggerGrid::Overlap(Vec3 center, float radius, LayerMask mask, std::vector<EntryId>& out) const {
  if ((mask & layers_) == 0 || live_ == 0) return;
  const Vec3 r(radius, radius, radius);
  VisitBox(center - r, center + r, mask, NextStamp(), [&](EntryId id, const Entry& e) {
    if (SpheresOverlap(center, e.center, radius + e.radius)) out.push_back(id);
    return true;
  });
}

bool TriggerGrid::AnyOverlap(Vec3 center, float radius, LayerMask mask) const {
  if ((mask & layers_) == 0 || live_ == 0) return false;
  const Vec3 r(radius, radius, radius);
  // The visitor returns false at the first overlap, which stops VisitBox, so a false result means
  // something was found.
  return !VisitBox(center - r, center + r, mask, NextStamp(),
                   [&](EntryId, const Entry& e) { return !SpheresOverlap(center, e.center, radius + e.radius); });
}

std::optional<TriggerGrid::RayHit> TriggerGrid::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                        LayerMask mask) const {
  if ((mask & layers_) == 0 || !(maxDistance > 0)) return std::nullopt;
  const Vec3 to = origin + direction * maxDistance;
  float u0, u1;
  if (!ClipToBounds(origin, to, maxRadius_, u0, u1)) return std::nullopt;
  const std::uint32_t stamp = NextStamp();
  // Pieces are about one cell long and run from near to far, so the loop can stop early. With
  // maxDistance 10, u0 0.25, u1 0.75 and cells of 0.5 there are 10 pieces, the first from 2.5 to
  // 3.
  const int pieces = std::max(1, static_cast<int>(std::ceil(maxDistance * (u1 - u0) * invCellSize_)));
  std::optional<RayHit> best;
  for (int i = 0; i < pieces; ++i) {
    const float d0 = maxDistance * (u0 + (u1 - u0) * (float(i) / pieces));
    const float d1 = maxDistance * (u0 + (u1 - u0) * (float(i + 1) / pieces));
    const Vec3 p0 = origin + direction * d0, p1 = origin + direction * d1;
    VisitBox(Vec3::Min(p0, p1), Vec3::Max(p0, p1), mask, stamp, [&](EntryId id, const Entry& e) {
      if (auto h = RaySphere(origin, direction, maxDistance, e.center, e.radius))
        if (!best || h->distance < best->hit.distance) best = RayHit{id, *h};
      return true;
    });
    // Every hit nearer than the end of this piece has been seen: an entry hit at distance t has
    // its centre within maxRadius of that point, inside the widened box of t's piece.
    if (best && best->hit.distance <= d1) break;
  }
  return best;
}

}  // namespace engine::physics
