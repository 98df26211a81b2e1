/*
 * Keeps each mesh instance in one of two places: a slot of the batch for its mesh and material, or
 * an entry in loose_ while either is missing. Attach and Detach move it in and out, and every
 * change of mesh or material goes through both. Within a batch the slots below Count() are shown
 * and the rest up to Size() are hidden, so Show and Hide only swap an instance across that border.
 * Lines and particle systems are plain entries that point at an object kept by the world or by its
 * owner.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>

#include "engine/RunState.h"


namespace engine::render {

namespace {
// The run's live worlds (a handful at most: one per scene renderer, a few in tests). A world
// made while no engine runs is found by no renderer, as renderers live in an engine.
struct RenderWorldRun {
  std::vector<RenderWorld*> worlds;
};
// Serials count for the process, so a number from an earlier run finds nothing in this one.
std::uint32_t nextSerial = 1;
}  // namespace

// Serials start at 1, which leaves 0 free for RendererComponent to mean "no world".
RenderWorld::RenderWorld() : serial_(nextSerial++) {
  if (RunStates::Current()) RunState<RenderWorldRun>().worlds.push_back(this);
}

RenderWorld::~RenderWorld() {
  // Looked up again: the world may outlive the run it was made in.
  if (auto* run = FindRunState<RenderWorldRun>()) std::erase(run->worlds, this);
}

RenderWorld* RenderWorld::FindBySerial(std::uint32_t serial) {
  auto* run = FindRunState<RenderWorldRun>();
  if (!run) return nullptr;
  for (RenderWorld* w : run->worlds)
    if (w->serial_ == serial) return w;
  return nullptr;
}

// Both slots must belong to instances still in instances_. The owners are read after the swap, so
// each gets its new place: swapping 2 and 5 gives the instance that was in 5 slot 2.
void RenderWorld::SwapSlots(InstanceBatch& batch, std::uint32_t a, std::uint32_t b) {
  if (a == b) return;
  batch.Swap(a, b);
  instances_.AtIndex(batch.OwnerAt(a))->slot = a;
  instances_.AtIndex(batch.OwnerAt(b))->slot = b;
}

// The instance must be in no batch and have no loose entry: newly inserted, or just detached.
void RenderWorld::Attach(std::uint32_t index, Instance& inst, MeshPtr mesh, MaterialPtr material,
                         const InstanceGpu& data) {
  if (!mesh || !material) {
    loose_[index] = Loose{std::move(mesh), std::move(material), data};
    return;
  }
  // The ids are read here because a new batch takes the pointers over below.
  BatchKey key{mesh->Id(), material->Id()};
  auto it = batches_.find(key);
  if (it == batches_.end())
    it = batches_.emplace(key, std::make_unique<InstanceBatch>(nextBatchId_++, std::move(mesh), std::move(material)))
             .first;
  inst.batch = it->second.get();
  ++inst.batch->references;
  // A new slot lies behind the shown ones. With 3 of 5 shown, the newcomer gets slot 5; Show swaps
  // it with slot 3 and the shown count becomes 4.
  inst.slot = inst.batch->Append(index, data);
  if (inst.enabled) Show(inst);
}

InstanceGpu RenderWorld::Detach(std::uint32_t index, Instance& inst) {
  if (!inst.batch) {
    // An instance without a batch has a loose entry from Attach, so the lookup is used unchecked.
    auto it = loose_.find(index);
    InstanceGpu data = it->second.data;
    loose_.erase(it);
    return data;
  }
  // Hiding first keeps the shown slots unbroken when the last slot is swapped in. With 5 slots, 3
  // shown, and the instance in slot 1: Hide moves it to 2 and shows 2, the next swap moves it to
  // 4, and slot 4 is popped.
  Hide(inst);
  InstanceBatch* batch = inst.batch;
  SwapSlots(*batch, inst.slot, batch->Size() - 1);
  // SwapSlots has updated inst.slot, which is now the last one; the data must be copied before
  // PopBack drops it.
  InstanceGpu data = batch->At(inst.slot);
  batch->PopBack();
  inst.batch = nullptr;
  inst.slot = InstanceBatch::kNoOwner;
  // The last instance to leave destroys the batch, so nothing may use the pointer after this.
  if (--batch->references == 0) batches_.erase({batch->GetMesh()->Id(), batch->GetMaterial()->Id()});
  return data;
}

// Leaves inst.enabled alone: callers set the flag, and this only moves the slot. Does nothing for
// a loose or already shown instance.
void RenderWorld::Show(Instance& inst) {
  if (!inst.batch || inst.slot < inst.batch->Count()) return;
  SwapSlots(*inst.batch, inst.slot, inst.batch->Count());
  inst.batch->GrowShown();
}

void RenderWorld::Hide(Instance& inst) {
  // The test also covers a batch with nothing shown, so Count() - 1 below cannot wrap.
  if (!inst.batch || inst.slot >= inst.batch->Count()) return;
  SwapSlots(*inst.batch, inst.slot, inst.batch->Count() - 1);
  inst.batch->ShrinkShown();
}

// The result points into the batch or loose_, so read it at once and do not hold it across a
// change to the world.
const InstanceGpu* RenderWorld::DataOf(MeshInstanceId id) const {
  const Instance* inst = instances_.Get(id);
  if (!inst) return nullptr;
  if (inst->batch) return &inst->batch->At(inst->slot);
  auto it = loose_.find(id.index);
  return it == loose_.end() ? nullptr : &it->second.data;
}

MeshInstanceId RenderWorld::CreateInstance(MeshPtr mesh, MaterialPtr material, const Mat4& transform, bool enabled) {
  Instance inst;
  inst.enabled = enabled;
  // Inserted first because Attach records the index as the slot's owner, and SwapSlots finds the
  // instance by it.
  MeshInstanceId id = instances_.Insert(inst);
  Attach(id.index, *instances_.Get(id), std::move(mesh), std::move(material), InstanceGpu::Pack(transform, std::nullopt));
  return id;
}

bool RenderWorld::DestroyInstance(MeshInstanceId id) {
  Instance* inst = instances_.Get(id);
  if (!inst) return false;
  // Must come before Erase: the swaps inside still look this instance up by its index.
  Detach(id.index, *inst);
  return instances_.Erase(id);
}

void RenderWorld::SetTransform(MeshInstanceId id, const Mat4& transform) {
  Instance* inst = instances_.Get(id);
  if (!inst) return;
  if (!inst->batch) {
    loose_[id.index].data.SetModel(transform);
    return;
  }
  // An unchanged pose is not written, so the renderer has nothing to send again for it.
  if (inst->batch->At(inst->slot).SameModel(transform)) return;
  inst->batch->WriteModel(inst->slot, transform);
}

void RenderWorld::SetColor(MeshInstanceId id, std::optional<Color> color) {
  Instance* inst = instances_.Get(id);
  if (!inst) return;
  if (!inst->batch) {
    loose_[id.index].data.SetColor(color);
    return;
  }
  const InstanceGpu& now = inst->batch->At(inst->slot);
  if (now.OwnColor() == color) return;
  // The whole record is copied and written back, which keeps the pose beside the new colour.
  InstanceGpu g = now;
  g.SetColor(color);
  inst->batch->Write(inst->slot, g);
}

void RenderWorld::SetEnabled(MeshInstanceId id, bool enabled) {
  Instance* inst = instances_.Get(id);
  if (!inst || inst->enabled == enabled) return;
  // Stored for a loose instance too; Attach reads it once the instance joins a batch.
  inst->enabled = enabled;
  if (enabled)
    Show(*inst);
  else
    Hide(*inst);
}

void RenderWorld::SetMeshAndMaterial(MeshInstanceId id, MeshPtr mesh, MaterialPtr material) {
  Instance* inst = instances_.Get(id);
  if (!inst) return;
  if (inst->batch) {
    if (inst->batch->GetMesh() == mesh && inst->batch->GetMaterial() == material) return;
  } else if (const Loose& l = loose_[id.index]; l.mesh == mesh && l.material == material) {
    return;
  }
  // Pose and colour travel in data, while the enabled flag stays in the instance and decides
  // whether Attach shows it.
  InstanceGpu data = Detach(id.index, *inst);
  Attach(id.index, *inst, std::move(mesh), std::move(material), data);
}

std::optional<Mat4> RenderWorld::GetTransform(MeshInstanceId id) const {
  const InstanceGpu* g = DataOf(id);
  if (!g) return std::nullopt;
  return g->Model();
}

std::optional<Color> RenderWorld::GetColor(MeshInstanceId id) const {
  const InstanceGpu* g = DataOf(id);
  return g ? g->OwnColor() : std::nullopt;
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
  // The line is on the heap, so its address holds even if the entry itself is moved.
  e.line = e.owned.get();
  return lines_.Insert(std::move(e));
}

LineId RenderWorld::AddLine(const RibbonLine* line) {
  if (!line) return {};
  LineEntry e;
  // With owned left empty, Line() returns null for this id and DestroyLine frees only the entry.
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
