// Everything the 3D pass draws, kept between frames: mesh instances (grouped automatically
// into one instanced batch per mesh and material), ribbon lines, particle systems and the
// directional light. It knows nothing of scene objects: components own handles and push
// changes in; a renderer reads it each frame and re-sends only the instances that changed.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/render/InstanceBatch.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSimulation.h"
#include "engine/render/RibbonLine.h"
#include "engine/SlotMap.h"

namespace engine::render {

struct DirectionalLight {
  Vec3 direction = Vec3{0.3f, -1.0f, 0.5f}.Normalized();  // the way the light travels
  Color color{1, 0.97f, 0.92f, 1};
  float intensity = 0.85f;
  Color ambient{0.42f, 0.45f, 0.5f, 1};
};

struct InstanceTag;
struct LineTag;
struct ParticlesTag;
using MeshInstanceId = Handle<InstanceTag>;
using LineId = Handle<LineTag>;
using ParticlesId = Handle<ParticlesTag>;

struct ParticleEntry {
  const ParticleSimulation* system = nullptr;   // drawn from here
  std::unique_ptr<ParticleSimulation> owned;    // when the world made it
  MaterialPtr material;
  bool visible = true;
};

struct LineEntry {
  const RibbonLine* line = nullptr;
  std::unique_ptr<RibbonLine> owned;
};

class RenderWorld {
 public:
  RenderWorld();
  ~RenderWorld();
  RenderWorld(const RenderWorld&) = delete;
  RenderWorld& operator=(const RenderWorld&) = delete;

  // A number of its own, never reused in the process: a renderer holding it finds nothing once
  // the world is gone. Worlds live on the main thread.
  std::uint32_t Serial() const { return serial_; }
  static RenderWorld* FindBySerial(std::uint32_t serial);

  // Instances. A null mesh or material draws nothing until both are set.
  MeshInstanceId CreateInstance(MeshPtr mesh, MaterialPtr material, const Mat4& transform = Mat4::Identity(),
                            bool enabled = true);
  bool DestroyInstance(MeshInstanceId id);
  bool Alive(MeshInstanceId id) const { return instances_.Get(id) != nullptr; }
  void SetTransform(MeshInstanceId id, const Mat4& transform);
  // The property block's "_Color"; nullopt falls back to the material's colour.
  void SetColor(MeshInstanceId id, std::optional<Color> color);
  void SetEnabled(MeshInstanceId id, bool enabled);
  void SetMeshAndMaterial(MeshInstanceId id, MeshPtr mesh, MaterialPtr material);
  std::optional<Mat4> GetTransform(MeshInstanceId id) const;
  std::optional<Color> GetColor(MeshInstanceId id) const;
  bool IsEnabled(MeshInstanceId id) const;
  size_t InstanceCount() const { return instances_.Size(); }

  // The batches in a stable order (by mesh, then material); empty ones are included until
  // their last instance is destroyed.
  std::vector<InstanceBatch*> Batches() const;
  size_t BatchCount() const { return batches_.size(); }

  // Lines the world keeps (the pointer stays valid until the line is destroyed), or lines
  // kept by their owner, who removes them before they go.
  LineId CreateLine(MaterialPtr material = nullptr);
  LineId AddLine(const RibbonLine* line);
  RibbonLine* Line(LineId id);  // null for a line the world does not keep
  bool DestroyLine(LineId id) { return lines_.Erase(id); }
  size_t LineCount() const { return lines_.Size(); }
  template <typename F>
  void ForEachLine(F&& f) const {
    lines_.ForEach([&](LineId, const LineEntry& e) { f(*e.line); });
  }

  // Particle systems, advanced by their owners and drawn here: made and kept by the world,
  // or kept by their owner, who removes them before they go.
  ParticlesId CreateParticles(MaterialPtr material = nullptr, std::uint32_t seed = 0);
  ParticlesId AddParticles(const ParticleSimulation* system, MaterialPtr material);
  ParticleSimulation* Particles(ParticlesId id);  // null for a system the world does not keep
  void SetParticlesVisible(ParticlesId id, bool visible);
  void SetParticlesMaterial(ParticlesId id, MaterialPtr material);
  bool DestroyParticles(ParticlesId id) { return particles_.Erase(id); }
  size_t ParticlesCount() const { return particles_.Size(); }
  template <typename F>
  void ForEachParticles(F&& f) const {
    particles_.ForEach([&](ParticlesId, const ParticleEntry& e) { f(e); });
  }

  DirectionalLight& Light() { return light_; }
  const DirectionalLight& Light() const { return light_; }

 private:
  // A drawn instance's pose and colour live in its batch's slot only; an instance missing its
  // mesh or material (so in no batch) keeps them in loose_ until it has both.
  struct Instance {
    InstanceBatch* batch = nullptr;  // the batch it belongs to (owned by batches_)
    std::uint32_t slot = InstanceBatch::kNoOwner;  // in the batch
    bool enabled = true;
  };
  struct Loose {
    MeshPtr mesh;
    MaterialPtr material;
    InstanceGpu data;
  };
  using BatchKey = std::pair<std::uint64_t, std::uint64_t>;  // mesh id, material id

  // Joins the batch of (mesh, material), or stays loose without both.
  void Attach(std::uint32_t index, Instance& inst, MeshPtr mesh, MaterialPtr material, const InstanceGpu& data);
  // Leaves its batch (or its loose entry), handing back its pose and colour.
  InstanceGpu Detach(std::uint32_t index, Instance& inst);
  void Show(Instance& inst);  // enters the drawn slots
  void Hide(Instance& inst);  // leaves them
  void SwapSlots(InstanceBatch& batch, std::uint32_t a, std::uint32_t b);
  const InstanceGpu* DataOf(MeshInstanceId id) const;

  SlotMap<Instance, InstanceTag> instances_;
  std::unordered_map<std::uint32_t, Loose> loose_;  // by instance index
  std::map<BatchKey, std::unique_ptr<InstanceBatch>> batches_;
  std::uint64_t nextBatchId_ = 1;
  SlotMap<LineEntry, LineTag> lines_;
  SlotMap<ParticleEntry, ParticlesTag> particles_;
  DirectionalLight light_;
  std::uint32_t serial_;
};

}  // namespace engine::render
