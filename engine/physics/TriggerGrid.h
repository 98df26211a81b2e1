// A uniform spatial grid of small static sphere triggers: the voxels of a model. An entry lives in
// the cell of its centre; queries visit only the cells their volume touches, so their cost follows
// what they reach, not how many entries the grid holds. Switching an entry off is a flag.
#pragma once
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/SphereMath.h"

namespace engine::physics {

class TriggerGrid {
 public:
  using EntryId = std::uint32_t;

  struct Entry {
    Vec3 center;
    float radius = 0;
    std::uint32_t owner = detail::kNoIndex;  // the caller's id, handed back by queries
    std::uint32_t cellSlot = 0;               // position inside its cell's list
    std::uint8_t layer = 0;
    bool enabled = false;
    bool alive = false;
  };

  struct SweepHit {
    EntryId entry;
    float u;  // path parameter of first overlap, 0 when overlapping at the start
  };

  struct RayHit {
    EntryId entry;
    RaySphereHit hit;
  };

  explicit TriggerGrid(float cellSize = 0.5f);

  EntryId Add(Vec3 center, float radius, std::uint32_t owner, int layer, bool enabled);
  void Remove(EntryId id);
  void Move(EntryId id, Vec3 center);
  void SetRadius(EntryId id, float radius);
  void SetEnabled(EntryId id, bool enabled) { entries_[id].enabled = enabled; }
  void SetLayer(EntryId id, int layer);

  const Entry& Get(EntryId id) const { return entries_[id]; }
  std::size_t Count() const { return live_; }
  float CellSize() const { return cellSize_; }
  // The layers holding at least one entry, so callers can skip the grid for other layers.
  LayerMask Layers() const { return layers_; }

  // Enabled entries on `mask` that a sphere of `radius` moving from `from` to `to` overlaps, in no
  // particular order, appended to `out`.
  void Sweep(Vec3 from, Vec3 to, float radius, LayerMask mask, std::vector<SweepHit>& out) const;
  void Overlap(Vec3 center, float radius, LayerMask mask, std::vector<EntryId>& out) const;
  bool AnyOverlap(Vec3 center, float radius, LayerMask mask) const;
  // The nearest entry a ray (unit direction) enters within maxDistance.
  std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) const;

 private:
  struct Cell {
    std::vector<EntryId> entries;
    mutable std::uint32_t stamp = 0;  // last query that visited it, so overlapping pieces visit once
  };
  struct CellCoord {
    int x, y, z;
  };

  CellCoord CoordOf(Vec3 p) const;
  static std::uint64_t KeyOf(CellCoord c);
  // The cell at c, or kNoIndex. Looks in the dense index when it covers c, else in the hash.
  std::uint32_t FindCell(int x, int y, int z) const {
    if (denseValid_) {
      const int dx = x - denseMin_.x, dy = y - denseMin_.y, dz = z - denseMin_.z;
      if (dx >= 0 && dy >= 0 && dz >= 0 && dx < denseSize_.x && dy < denseSize_.y && dz < denseSize_.z)
        return dense_[(std::size_t(dx) * denseSize_.y + dy) * denseSize_.z + dz];
      return detail::kNoIndex;  // the dense index spans every occupied cell
    }
    return FindCellInHash(x, y, z);
  }
  std::uint32_t FindCellInHash(int x, int y, int z) const;
  void RebuildDense() const;
  void Insert(EntryId id);
  void Unlink(EntryId id);
  bool ClipToBounds(Vec3 from, Vec3 to, float margin, float& u0, float& u1) const;
  // Calls visit(entryId, entry) once for each live, enabled entry on `mask` stored in a cell that
  // overlaps the box, skipping cells this query already visited. Returns false when visit did.
  template <typename Visit>
  bool VisitBox(Vec3 boxMin, Vec3 boxMax, LayerMask mask, std::uint32_t stamp, Visit&& visit) const;
  std::uint32_t NextStamp() const;

  float cellSize_;
  float invCellSize_;
  std::vector<Entry> entries_;
  std::vector<EntryId> free_;
  std::vector<Cell> cells_;
  std::unordered_map<std::uint64_t, std::uint32_t> cellIndex_;
  // A compact model (most are) is also indexed by a plain array over its occupied cells, built
  // lazily by the first query after the bounds grew; sparse worlds stay with the hash alone.
  mutable std::vector<std::uint32_t> dense_;
  mutable CellCoord denseMin_{0, 0, 0};
  mutable CellCoord denseSize_{0, 0, 0};
  mutable bool denseValid_ = false;
  mutable bool denseStale_ = true;
  std::size_t live_ = 0;
  float maxRadius_ = 0;             // grows only: queries widen their boxes by it
  CellCoord boundsMin_{0, 0, 0};    // occupied cells, grows only
  CellCoord boundsMax_{-1, -1, -1};
  std::uint32_t layerCounts_[kLayerCount] = {};
  LayerMask layers_ = 0;
  mutable std::uint32_t stamp_ = 0;
};

}  // namespace engine::physics
