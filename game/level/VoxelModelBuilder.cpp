/*
 * Creates the scene objects for a voxel model: a root that takes the destruction and gradient
 * settings, and a child for each voxel with its collider and renderer. The loop fills the
 * component list and the health list in the model's order, and both are handed over with the
 * dependency graph at the end.
 */
#include "game/level/VoxelModelBuilder.h"

#include "engine/GameObject.h"
// Collider.h needs Rigidbody complete for its Ref.
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/LevelLayers.h"
#include "game/level/Voxel.h"

namespace game {

DestructibleObject* BuildVoxelModel(const VoxelModel& model, engine::Transform* parent) {
  engine::GameObject* root = engine::GameObject::Create(model.name.empty() ? "VoxelModel" : model.name, parent);
  auto* d = root->AddComponent<DestructibleObject>();
  const VoxelModelScene& s = model.scene;
  d->_gravity = s.gravity;
  d->_impulse = s.impulse;
  d->_rebound = s.rebound;
  d->_lifetime = s.lifetime;
  d->_amountVoxelsForFeedbacks = s.amountVoxelsForFeedbacks;
  d->_cooldownResetHit = s.cooldownResetHit;
  d->_percentToWin = s.percentToWin;
  d->_isGradientColorModel = model.gradient.enabled;
  d->_bottomColor = model.gradient.bottomColor;
  d->_topColor = model.gradient.topColor;
  d->_maxHeight = model.gradient.maxHeight;
  d->_scaleVoxel = model.voxelSize;
  d->_layerCollision = engine::LayerBit(ProjectileLayer());

  const int layer = VoxelLayer();
  engine::render::MeshPtr cube = engine::render::Mesh::Cube();
  engine::render::MaterialPtr material = engine::render::MaterialLibrary::Shared().Find("VoxelColored");
  // A hair smaller than the grid, so the cubes read as separate stones.
  const engine::Vec3 scale = engine::Vec3::One() * (model.voxelSize * 0.96f);
  d->_voxels.reserve(model.Count());
  std::vector<float> health(model.Count());
  for (size_t i = 0; i < model.Count(); ++i) {
    engine::GameObject* go = engine::GameObject::Create("Voxel", &root->transform());
    go->layer = layer;
    // The model's world position is used as a local one, so the voxels stand where the model says
    // only while the root's own transform adds nothing.
    go->transform().SetLocalPosition(model.WorldPosition(i));
    go->transform().SetLocalScale(scale);
    auto* voxel = go->AddComponent<Voxel>();
    go->AddComponent<engine::SphereCollider>()->SetTrigger(true);
    auto* renderer = go->AddComponent<engine::render::MeshRenderer>(cube, material);
    // The cubes share one material, so a palette colour goes into a property block for each
    // renderer. With a gradient no block is set here; the root already holds the gradient's
    // colours and height.
    if (!model.gradient.enabled) {
      engine::render::PropertyBlock block;
      block.SetColor(engine::render::kColorProperty, model.DisplayColor(i));
      renderer->SetPropertyBlock(block);
    }
    d->_voxels.push_back(voxel);
    health[i] = model.voxels[i].health;
  }
  // Health, voxel components and graph entries are matched by index alone, so the loop above must
  // neither skip nor reorder voxels.
  d->SetVoxelData(std::move(health), model.dependencies);
  return d;
}

}  // namespace game
