// The instances of one (mesh, material) pair, packed for one instanced draw. Only switched-on
// instances occupy the packed array (switching one off moves the last into its place), and
// every slot written since the last upload is remembered, so a frame re-sends only what moved.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine::render {

// One instance as the GPU reads it: model matrix, colour, and whether that colour replaces
// the material's (1) or the material's colour is used (0).
struct InstanceGpu {
  float model[16];
  float color[4];
  float ownColor;
};
static_assert(sizeof(InstanceGpu) == 84);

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

  // Appends a switched-on instance owned by `owner`; returns its slot.
  std::uint32_t Add(std::uint32_t owner, const InstanceGpu& data);
  // Removes a slot by moving the last instance into it; returns the owner that moved into the
  // slot (kNoOwner when the removed one was last).
  std::uint32_t Remove(std::uint32_t slot);
  void Write(std::uint32_t slot, const InstanceGpu& data);
  // Only the model matrix of a slot (16 floats, column-major), for instances that move.
  void WriteModel(std::uint32_t slot, const float* model) {
    std::memcpy(data_[slot].model, model, sizeof data_[slot].model);
    MarkDirty(slot);
  }

  std::uint32_t Count() const { return static_cast<std::uint32_t>(data_.size()); }
  const InstanceGpu* Data() const { return data_.data(); }
  std::uint32_t OwnerAt(std::uint32_t slot) const { return owners_[slot]; }

  // Renderers of this batch, switched off ones included; the world drops an unused batch.
  int references = 0;

  // The slots written since the last call, merged into ascending runs (slots that lie close
  // together are sent as one run), and forgets them.
  void TakeDirtyRuns(std::vector<SlotRange>& out);
  bool HasDirty() const { return !dirty_.empty(); }

 private:
  void MarkDirty(std::uint32_t slot) {
    if (slot >= dirtyFlag_.size()) GrowDirtyFlags(slot);
    if (!dirtyFlag_[slot]) {
      dirtyFlag_[slot] = 1;
      dirty_.push_back(slot);
    }
  }
  void GrowDirtyFlags(std::uint32_t slot);

  std::uint64_t id_;
  MeshPtr mesh_;
  MaterialPtr material_;
  std::vector<InstanceGpu> data_;
  std::vector<std::uint32_t> owners_;
  std::vector<std::uint32_t> dirty_;
  std::vector<std::uint8_t> dirtyFlag_;
};

}  // namespace engine::render
