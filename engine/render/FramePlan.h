// The CPU half of a frame, shared by every renderer: which instance batches draw in which
// order, what each must upload, and the ribbons and particles built into stream geometry.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/CameraView.h"
#include "engine/render/InstanceBatch.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/StreamGeometry.h"

namespace engine::render {

// What a batch must send this frame: everything into a new, larger buffer, or some runs.
struct UploadStep {
  InstanceBatch* batch = nullptr;
  bool reallocate = false;
  std::uint32_t capacity = 0;  // slots the buffer holds after this step
  std::vector<SlotRange> runs;
};

// Remembers each batch's buffer capacity across frames to decide reallocation.
class InstanceUploadPlanner {
 public:
  // Plans every batch of the world (empty ones too, to keep their buffers); fills `gone`
  // with the ids of batches that no longer exist.
  void Plan(const std::vector<InstanceBatch*>& batches, std::vector<UploadStep>& steps, std::vector<std::uint64_t>& gone);

 private:
  struct Entry {
    std::uint32_t capacity = 0;
    std::uint64_t frame = 0;
  };
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::uint64_t frame_ = 0;
};

struct FramePlan {
  std::vector<UploadStep> uploads;
  std::vector<std::uint64_t> goneBatches;
  std::vector<InstanceBatch*> opaque;       // non-empty, by render queue then batch order
  std::vector<InstanceBatch*> transparent;  // non-empty, by render queue then batch order
  StreamGeometry effects;                   // ribbons, then particles
  Mat4 viewProjection;
  Vec3 toLight;
  size_t instances = 0;
  size_t triangles = 0;

  void Build(RenderWorld& world, const CameraView& camera, int width, int height, InstanceUploadPlanner& planner);
};

// Appends a particle system's live particles as camera-facing quads.
void BuildParticleQuads(const ParticleSimulation& system, const MaterialPtr& material, const CameraView& camera,
                        StreamGeometry& out);

}  // namespace engine::render
