// Everything the 3D pass draws, kept between frames: mesh instances (grouped automatically
// into one instanced batch per mesh and material), ribbon lines, particle systems and the
// directional light. It knows nothing of scene objects: components own handles and push
// changes in; a renderer reads it each frame and re-sends only the instances that changed.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/render/InstanceBatch.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RibbonLine.h"
#include "engine/render/SlotMap.h"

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
using InstanceId = Handle<InstanceTag>;
using LineId = Handle<LineTag>;
using ParticlesId = Handle<ParticlesTag>;

struct ParticleEntry {
  std::unique_ptr<ParticleSystem> system;  // stable address for the owner's reference
  MaterialPtr material;
  bool visible = true;
};

class RenderWorld {
 public:
  RenderWorld() = default;
  RenderWorld(const RenderWorld&) = delete;
  RenderWorld& operator=(const RenderWorld&) = delete;

  // Instances. A null mesh or material draws nothing until both are set.
  InstanceId CreateInstance(MeshPtr mesh, MaterialPtr material, const Mat4& transform = Mat4::Identity(),
                            bool enabled = true);
  bool DestroyInstance(InstanceId id);
  bool Alive(InstanceId id) const { return instances_.Get(id) != nullptr; }
  void SetTransform(InstanceId id, const Mat4& transform);
  // The property block's "_Color"; nullopt falls back to the material's colour.
  void SetColor(InstanceId id, std::optional<Color> color);
  void SetEnabled(InstanceId id, bool enabled);
  void SetMeshAndMaterial(InstanceId id, MeshPtr mesh, MaterialPtr material);
  std::optional<Mat4> GetTransform(InstanceId id) const;
  std::optional<Color> GetColor(InstanceId id) const;
  bool IsEnabled(InstanceId id) const;
  size_t InstanceCount() const { return instances_.Size(); }

  // The batches in a stable order (by mesh, then material); empty ones are included until
  // their last instance is destroyed.
  std::vector<InstanceBatch*> Batches() const;
  size_t BatchCount() const { return batches_.size(); }

  // Lines; the reference stays valid until the line is destroyed.
  LineId CreateLine(MaterialPtr material = nullptr);
  RibbonLine* Line(LineId id) { return lines_.Get(id); }
  bool DestroyLine(LineId id) { return lines_.Erase(id); }
  template <typename F>
  void ForEachLine(F&& f) const {
    lines_.ForEach([&](LineId, const RibbonLine& l) { f(l); });
  }

  // Particle systems, advanced by their owners and drawn here.
  ParticlesId CreateParticles(MaterialPtr material = nullptr, std::uint32_t seed = 0);
  ParticleSystem* Particles(ParticlesId id);
  void SetParticlesVisible(ParticlesId id, bool visible);
  void SetParticlesMaterial(ParticlesId id, MaterialPtr material);
  bool DestroyParticles(ParticlesId id) { return particles_.Erase(id); }
  template <typename F>
  void ForEachParticles(F&& f) const {
    particles_.ForEach([&](ParticlesId, const ParticleEntry& e) { f(e); });
  }

  DirectionalLight& Light() { return light_; }
  const DirectionalLight& Light() const { return light_; }

 private:
  struct Instance {
    MeshPtr mesh;
    MaterialPtr material;
    Mat4 transform;
    std::optional<Color> color;
    bool enabled = true;
    InstanceBatch* batch = nullptr;  // the batch it belongs to (owned by batches_)
    std::uint32_t slot = InstanceBatch::kNoOwner;  // in the batch while enabled
  };
  using BatchKey = std::pair<std::uint64_t, std::uint64_t>;  // mesh id, material id

  static InstanceGpu Pack(const Instance& inst);
  void Attach(std::uint32_t index, Instance& inst);  // joins its batch (not yet drawn)
  void Detach(Instance& inst);                       // leaves its batch
  void Show(std::uint32_t index, Instance& inst);    // enters the packed array
  void Hide(Instance& inst);                          // leaves the packed array

  SlotMap<Instance, InstanceTag> instances_;
  std::map<BatchKey, std::unique_ptr<InstanceBatch>> batches_;
  std::uint64_t nextBatchId_ = 1;
  SlotMap<RibbonLine, LineTag> lines_;
  SlotMap<ParticleEntry, ParticlesTag> particles_;
  DirectionalLight light_;
};

}  // namespace engine::render
