/*
 * Turns the world and a camera into what a renderer needs for one frame: buffer uploads, sorted
 * batch lists and camera-facing stream geometry. Build clears the previous results, has the
 * planner decide the uploads, sorts the non-empty batches and then appends ribbons and particles
 * to the shared effects geometry. The planner carries buffer capacities from frame to frame, so
 * the same one must be passed each time, and its steps must be carried out for those capacities to
 * hold true.
 */
#include "engine/render/FramePlan.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

void InstanceUploadPlanner::Plan(const std::vector<InstanceBatch*>& batches, std::vector<UploadStep>& steps,
                                 std::vector<std::uint64_t>& gone) {
  ++frame_;
  steps.clear();
  gone.clear();
  for (InstanceBatch* b : batches) {
    Entry& e = entries_[b->Id()];
    // The stamp marks the batch as still present; entries left with an older frame number are
    // removed at the end.
    e.frame = frame_;
    UploadStep step;
    step.batch = b;
    // Capacity never shrinks while the batch exists. A first count of 10 gives 64 slots, and a
    // count of 100 gives 150, which then lasts until the 151st instance.
    if (b->Count() > e.capacity) {
      // Grow with room to spare, so a model that gains instances does not reallocate often.
      e.capacity = std::max<std::uint32_t>(64, b->Count() + b->Count() / 2);
      step.reallocate = true;
      // The whole range is sent below, so the pending runs are taken only to discard them; left in
      // place, they would be sent again next frame.
      std::vector<SlotRange> ignored;
      b->TakeDirtyRuns(ignored);
      step.runs.push_back({0, b->Count()});
    } else {
      b->TakeDirtyRuns(step.runs);
    }
    step.capacity = e.capacity;
    if (step.reallocate || !step.runs.empty()) steps.push_back(std::move(step));
  }
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.frame != frame_) {
      gone.push_back(it->first);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void FramePlan::Build(RenderWorld& world, const CameraView& camera, int width, int height,
                      InstanceUploadPlanner& planner) {
  opaque.clear();
  transparent.clear();
  effects.Clear();
  instances = 0;
  triangles = 0;
  viewProjection = camera.ViewProjection(static_cast<float>(width), static_cast<float>(height));
  toLight = (-world.Light().direction).Normalized();

  std::vector<InstanceBatch*> batches = world.Batches();
  planner.Plan(batches, uploads, goneBatches);
  for (InstanceBatch* b : batches) {
    // Skipped only after planning, because the planner would report a batch it was not given as
    // gone.
    if (b->Count() == 0) continue;
    (b->GetMaterial()->Transparent() ? transparent : opaque).push_back(b);
    instances += b->Count();
    triangles += b->Count() * b->GetMesh()->TriangleCount();
  }
  auto byQueue = [](const InstanceBatch* a, const InstanceBatch* b) {
    return a->GetMaterial()->RenderQueue() < b->GetMaterial()->RenderQueue();
  };
  std::stable_sort(opaque.begin(), opaque.end(), byQueue);
  std::stable_sort(transparent.begin(), transparent.end(), byQueue);

  world.ForEachLine([&](const RibbonLine& line) { BuildRibbon(line, camera.position, effects); });
  world.ForEachParticles([&](const ParticleEntry& e) {
    if (e.visible) BuildParticleQuads(*e.system, e.material, camera, effects);
  });
  triangles += effects.Indices().size() / 3;
}

void BuildParticleQuads(const ParticleSimulation& system, const MaterialPtr& material, const CameraView& camera,
                        StreamGeometry& out) {
  if (system.ParticleCount() == 0) return;
  StreamBatch state;
  state.blend = BlendMode::Additive;
  if (material) {
    state.texture = material->MainTexture();
    // An opaque material leaves the additive default in place; only a transparent one brings its
    // own blend mode.
    if (material->Transparent()) state.blend = material->Blend();
    state.uvScale = material->MainTextureScale();
    state.uvOffset = material->MainTextureOffset();
    state.tint = material->MainColor();
  }
  out.SetState(state);
  const Vec3 right = camera.rotation * Vec3::Right(), up = camera.rotation * Vec3::Up();
  const ParticleSettings& settings = system.settings;
  // Without curves over the life the start size and colour are the particle's own.
  const bool plainSize = settings.sizeOverLifetime.Empty(), plainColor = settings.colorOverLifetime.Empty();
  const std::vector<Particle>& particles = system.Particles();
  // Reserves room for every particle up front. v advances only past quads really written, so
  // skipped particles leave no holes and the surplus gathers at the end, where DropQuads trims it:
  // 100 particles with 3 skipped drop 3 quads.
  StreamVertex* v = out.AppendQuads(particles.size());
  size_t made = 0;
  for (const Particle& p : particles) {
    const float half = (plainSize ? p.startSize : system.SizeOf(p)) * 0.5f;
    if (half <= 0) continue;
    // Most effects do not spin their particles: no trigonometry for those.
    float c = 1, s = 0;
    if (p.rotation != 0) {
      const float r = p.rotation * kDeg2Rad;
      c = std::cos(r);
      s = std::sin(r);
    }
    // Turns the camera's right and up axes by the particle's angle: at 90 degrees ax points up and
    // ay points left.
    const Vec3 ax = (right * c + up * s) * half, ay = (up * c - right * s) * half;
    const Vec3 centre = system.WorldPosition(p);
    const Rgba8 col = Rgba8::FromColor(plainColor ? p.startColor : system.ColorOf(p));
    v[0] = {centre - ax - ay, {0, 0}, col};
    v[1] = {centre + ax - ay, {1, 0}, col};
    v[2] = {centre + ax + ay, {1, 1}, col};
    v[3] = {centre - ax + ay, {0, 1}, col};
    v += 4;
    ++made;
  }
  out.DropQuads(particles.size() - made);
}

}  // namespace engine::render
