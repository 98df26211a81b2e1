#include "engine/render/RenderWorld.h"

#include <cstring>

namespace engine::render {

InstanceGpu RenderWorld::Pack(const Instance& inst) {
  InstanceGpu g;
  std::memcpy(g.model, inst.transform.m, sizeof g.model);
  Color c = inst.color.value_or(Color::White());
  g.color[0] = c.r;
  g.color[1] = c.g;
  g.color[2] = c.b;
  g.color[3] = c.a;
  g.ownColor = inst.color ? 1.0f : 0.0f;
  return g;
}

void RenderWorld::Attach(std::uint32_t index, Instance& inst) {
  if (!inst.mesh || !inst.material) return;
  BatchKey key{inst.mesh->Id(), inst.material->Id()};
  auto it = batches_.find(key);
  if (it == batches_.end())
    it = batches_.emplace(key, std::make_unique<InstanceBatch>(nextBatchId_++, inst.mesh, inst.material)).first;
  inst.batch = it->second.get();
  ++inst.batch->references;
  if (inst.enabled) Show(index, inst);
}

void RenderWorld::Detach(Instance& inst) {
  if (!inst.batch) return;
  Hide(inst);
  InstanceBatch* batch = inst.batch;
  inst.batch = nullptr;
  if (--batch->references == 0) batches_.erase({batch->GetMesh()->Id(), batch->GetMaterial()->Id()});
}

void RenderWorld::Show(std::uint32_t index, Instance& inst) {
  if (!inst.batch || inst.slot != InstanceBatch::kNoOwner) return;
  inst.slot = inst.batch->Add(index, Pack(inst));
}

void RenderWorld::Hide(Instance& inst) {
  if (!inst.batch || inst.slot == InstanceBatch::kNoOwner) return;
  std::uint32_t moved = inst.batch->Remove(inst.slot);
  if (moved != InstanceBatch::kNoOwner) instances_.AtIndex(moved)->slot = inst.slot;
  inst.slot = InstanceBatch::kNoOwner;
}

MeshInstanceId RenderWorld::CreateInstance(MeshPtr mesh, MaterialPtr material, const Mat4& transform, bool enabled) {
  Instance inst;
  inst.mesh = std::move(mesh);
  inst.material = std::move(material);
  inst.transform = transform;
  inst.enabled = enabled;
  MeshInstanceId id = instances_.Insert(std::move(inst));
  Attach(id.index, *instances_.Get(id));
  return id;
}

bool RenderWorld::DestroyInstance(MeshInstanceId id) {
  Instance* inst = instances_.Get(id);
  if (!inst) return false;
  Detach(*inst);
  return instances_.Erase(id);
}

void RenderWorld::SetTransform(MeshInstanceId id, const Mat4& transform) {
  Instance* inst = instances_.Get(id);
  if (!inst || std::memcmp(inst->transform.m, transform.m, sizeof transform.m) == 0) return;
  inst->transform = transform;
  if (inst->slot != InstanceBatch::kNoOwner) inst->batch->WriteModel(inst->slot, transform.m);
}

void RenderWorld::SetColor(MeshInstanceId id, std::optional<Color> color) {
  Instance* inst = instances_.Get(id);
  if (!inst || inst->color == color) return;
  inst->color = color;
  if (inst->slot != InstanceBatch::kNoOwner) inst->batch->Write(inst->slot, Pack(*inst));
}

void RenderWorld::SetEnabled(MeshInstanceId id, bool enabled) {
  Instance* inst = instances_.Get(id);
  if (!inst || inst->enabled == enabled) return;
  inst->enabled = enabled;
  if (enabled)
    Show(id.index, *inst);
  else
    Hide(*inst);
}

void RenderWorld::SetMeshAndMaterial(MeshInstanceId id, MeshPtr mesh, MaterialPtr material) {
  Instance* inst = instances_.Get(id);
  if (!inst || (inst->mesh == mesh && inst->material == material)) return;
  Detach(*inst);
  inst->mesh = std::move(mesh);
  inst->material = std::move(material);
  Attach(id.index, *inst);
}

std::optional<Mat4> RenderWorld::GetTransform(MeshInstanceId id) const {
  const Instance* inst = instances_.Get(id);
  if (!inst) return std::nullopt;
  return inst->transform;
}

std::optional<Color> RenderWorld::GetColor(MeshInstanceId id) const {
  const Instance* inst = instances_.Get(id);
  return inst ? inst->color : std::nullopt;
}

bool RenderWorld::IsEnabled(MeshInstanceId id) const {
  const Instance* inst = instances_.Get(id);
  return inst && inst->enabled;
}

std::vector<InstanceBatch*> RenderWorld::Batches() const {
  std::vector<InstanceBatch*> out;
  out.reserve(batches_.size());
  for (const auto& [key, batch] : batches_) out.push_back(batch.get());
  return out;
}

LineId RenderWorld::CreateLine(MaterialPtr material) {
  LineEntry e;
  e.owned = std::make_unique<RibbonLine>();
  e.owned->material = std::move(material);
  e.line = e.owned.get();
  return lines_.Insert(std::move(e));
}

LineId RenderWorld::AddLine(const RibbonLine* line) {
  if (!line) return {};
  LineEntry e;
  e.line = line;
  return lines_.Insert(std::move(e));
}

RibbonLine* RenderWorld::Line(LineId id) {
  LineEntry* e = lines_.Get(id);
  return e ? e->owned.get() : nullptr;
}

ParticlesId RenderWorld::CreateParticles(MaterialPtr material, std::uint32_t seed) {
  ParticleEntry e;
  e.owned = std::make_unique<ParticleSimulation>(seed);
  e.system = e.owned.get();
  e.material = std::move(material);
  return particles_.Insert(std::move(e));
}

ParticlesId RenderWorld::AddParticles(const ParticleSimulation* system, MaterialPtr material) {
  if (!system) return {};
  ParticleEntry e;
  e.system = system;
  e.material = std::move(material);
  return particles_.Insert(std::move(e));
}

ParticleSimulation* RenderWorld::Particles(ParticlesId id) {
  ParticleEntry* e = particles_.Get(id);
  return e ? e->owned.get() : nullptr;
}

void RenderWorld::SetParticlesVisible(ParticlesId id, bool visible) {
  if (ParticleEntry* e = particles_.Get(id)) e->visible = visible;
}

void RenderWorld::SetParticlesMaterial(ParticlesId id, MaterialPtr material) {
  if (ParticleEntry* e = particles_.Get(id)) e->material = std::move(material);
}

}  // namespace engine::render
