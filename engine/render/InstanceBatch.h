// The instances of one (mesh, material) pair, packed for one instanced draw. Every instance of
// the pair has a slot; the switched-on ones come first, so the draw reads [0, Count()), and
// switching one off swaps it behind them, keeping its pose and colour. Every shown slot written
// since the last upload is remembered, so a frame re-sends only what moved.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine::render {

// One instance as the GPU reads it: the three upper rows of its affine model matrix (the fourth
// is 0 0 0 1), its colour in eight bits a channel (what the screen shows), and whether that
// colour replaces the material's (1) or the material's colour is used (0). The world keeps
// nothing else per drawn instance.
struct InstanceGpu {
  float rows[12];
  std::uint8_t color[4];
  std::uint8_t ownColor;
  std::uint8_t unused[3];

  static InstanceGpu Pack(const Mat4& model, std::optional<Color> color);
  void SetModel(const Mat4& model);
  // The full matrix again; exact for the affine matrices objects have.
  Mat4 Model() const;
  bool SameModel(const Mat4& model) const;
  Vec3 Position() const { return {rows[3], rows[7], rows[11]}; }
  void SetColor(std::optional<Color> c);
  // The colour as drawn: each channel to the nearest 1/255.
  std::optional<Color> OwnColor() const;
};
static_assert(sizeof(InstanceGpu) == 56);

struct SlotRange {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

class InstanceBatch {
 public:
  static constexpr std::uint32_t kNoOwner = 0xffffffffu;

  InstanceBatch(std::uint64_t id, MeshPtr mesh, MaterialPtr material);

  std::uint64_t Id() const { return id_; }
  const MeshPtr& GetMesh() const { return mesh_; }
  const MaterialPtr& GetMaterial() const { return material_; }

  // Appends a switched-off instance owned by `owner`; returns its slot.
  std::uint32_t Append(std::uint32_t owner, const InstanceGpu& data);
  // Drops the last slot (the caller swapped the leaving instance there).
  void PopBack();
  // Exchanges two slots' instances; the caller re-points their owners.
  void Swap(std::uint32_t a, std::uint32_t b);
  // The first switched-off slot joins the drawn ones; the last drawn one leaves them.
  void GrowShown();
  void ShrinkShown();
  void Write(std::uint32_t slot, const InstanceGpu& data);
  // Only the model matrix of a slot, for instances that move.
  void WriteModel(std::uint32_t slot, const Mat4& model) {
    data_[slot].SetModel(model);
    MarkDirty(slot);
  }

  // The drawn instances.
  std::uint32_t Count() const { return shown_; }
  // All instances, switched-off ones included.
  std::uint32_t Size() const { return static_cast<std::uint32_t>(data_.size()); }
  const InstanceGpu* Data() const { return data_.data(); }
  const InstanceGpu& At(std::uint32_t slot) const { return data_[slot]; }
  std::uint32_t OwnerAt(std::uint32_t slot) const { return owners_[slot]; }

  // Renderers of this batch, switched off ones included; the world drops an unused batch.
  int references = 0;

  // The drawn slots written since the last call, merged into ascending runs (slots that lie
  // close together are sent as one run), and forgets them.
  void TakeDirtyRuns(std::vector<SlotRange>& out);
  bool HasDirty() const { return !dirty_.empty(); }

 private:
  // Only drawn slots are sent; one switched on later is marked as it joins them.
  void MarkDirty(std::uint32_t slot) {
    if (slot >= shown_) return;
    if (slot >= dirtyFlag_.size()) GrowDirtyFlags(slot);
    if (!dirtyFlag_[slot]) {
      dirtyFlag_[slot] = 1;
      dirty_.push_back(slot);
    }
  }
  void GrowDirtyFlags(std::uint32_t slot);
  // Empties the written list; a list that once held a whole model gives its room back once
  // frames fill only a small part of it.
  void ForgetDirty();

  std::uint64_t id_;
  MeshPtr mesh_;
  MaterialPtr material_;
  std::vector<InstanceGpu> data_;
  std::vector<std::uint32_t> owners_;
  std::uint32_t shown_ = 0;
  std::vector<std::uint32_t> dirty_;
  std::vector<std::uint8_t> dirtyFlag_;
};

}  // namespace engine::render
