/*
 * Builds the level's objects in code from shared meshes, library materials and voxel model files.
 * RegisterLevelTemplates stores a builder for each pooled object under a name, and the slingshot
 * and the destructible model are handed just those names, so registration has to come before the
 * first of these objects is taken from a pool. BuildSlingshot and BuildPodium make their scene
 * objects at once under the given parent. Both paths draw through the same helpers, which set the
 * colour per renderer.
 */
#include "game/level/LevelContent.h"

#include <filesystem>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Templates.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/level/DestructibleObject.h"
#include "game/level/LevelLayers.h"
#include "game/level/LevelSounds.h"
#include "game/level/VoxelMesh.h"
#include "game/level/VoxelModelFile.h"
#include "game/level/slingshot/ParticleController.h"
#include "game/level/slingshot/Projectile.h"
#include "game/level/slingshot/TrajectoryRenderer.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
namespace render = engine::render;

namespace {

render::MeshRenderer* Solid(GameObject& go, render::MeshPtr mesh, Color colour, const char* material = "Default") {
  auto* r = go.AddComponent<render::MeshRenderer>(std::move(mesh), render::MaterialLibrary::Shared().Find(material));
  // The material comes from the shared library, so the colour goes into this renderer's own block;
  // set on the material, it would tint other objects drawn with it.
  render::PropertyBlock block;
  block.SetColor(render::kColorProperty, colour);
  r->SetPropertyBlock(block);
  r->shadowCastingMode = render::ShadowCasting::Off;
  return r;
}

// A short burst of particles that ends by itself; the controller returns it to its pool.
void Burst(GameObject& go, int count, float speed, float size, Color a, Color b, float gravity) {
  auto* ps = go.AddComponent<render::ParticleSystem>();
  ps->SetMaterial(render::MaterialLibrary::Shared().Find("Particle"));
  render::ParticleSettings& s = ps->main();
  s.duration = 0.4f;
  s.looping = false;
  s.playOnEnable = false;  // the controller plays it each time it is taken from the pool
  s.startLifetime = {0.3f, 0.7f};
  // Speeds run from half the given value and sizes from 0.6 of it: the hit sparkle's 4 and 0.25
  // give 2 to 4 and 0.15 to 0.25.
  s.startSpeed = {speed * 0.5f, speed};
  s.startSize = {size * 0.6f, size};
  s.startColor = a;
  s.startColorAlt = b;
  s.gravityModifier = gravity;
  // The whole count is emitted at time 0 and the cap below equals it, so a smaller cap would cut
  // the burst short.
  s.bursts = {{0, static_cast<float>(count)}};
  s.maxParticles = count;
  go.AddComponent<ParticleController>();
}

// A voxel model of the assets drawn as its per-colour meshes under `parent`.
GameObject* VoxelArt(const char* file, engine::Transform* parent, const std::string& name) {
  GameObject* root = GameObject::Create(name, parent);
  auto load = ReadVoxelModelFile(std::filesystem::path(VK_SOURCE_DIR) / "assets/levels" / (std::string(file) + ".json"));
  // A file that fails to load is logged and leaves an empty root, so callers can place and link
  // the result without a null check.
  if (!load.Ok()) {
    engine::Log::Error(load.Message());
    return root;
  }
  for (ColouredMesh& part : BuildVoxelMeshes(load.model)) {
    // Each colour needs its own object, because a renderer's block holds a single colour.
    GameObject* piece = GameObject::Create(name + " part", &root->transform());
    Solid(*piece, part.mesh, part.colour);
  }
  return root;
}

}  // namespace

void RegisterLevelTemplates() {
  engine::Templates::Register<engine::Rigidbody, Projectile>(kProjectileTemplate, [](GameObject& go) {
    // Voxel::OnTriggerEnter tests this layer against the model's collision mask first, so a
    // projectile on a layer outside that mask does no damage.
    go.layer = ProjectileLayer();
    auto* body = go.AddComponent<engine::Rigidbody>();
    body->SetMass(1);
    go.AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    auto* p = go.AddComponent<Projectile>();
    p->_sparkleHit = kHitSparkleTemplate;
    p->_hitClips = GetLevelSounds().hits;
    GameObject* ball = GameObject::Create("Stone", &go.transform());
    // The scale sits on the drawn child, which leaves the root and its collider radius of 0.1
    // alone.
    ball->transform().SetLocalScale(Vec3::One() * 0.2f);
    Solid(*ball, render::Mesh::Sphere(16, 10), {0.42f, 0.4f, 0.38f, 1});
  });
  engine::Templates::Register<render::ParticleSystem>(kHitSparkleTemplate, [](GameObject& go) {
    Burst(go, 16, 4, 0.25f, {1, 0.9f, 0.5f, 1}, Color{1, 0.6f, 0.2f, 1}, 0.5f);
  });
  engine::Templates::Register<render::ParticleSystem>(kVoxelDebrisTemplate, [](GameObject& go) {
    Burst(go, 10, 2, 0.2f, {0.6f, 0.56f, 0.5f, 1}, Color{0.4f, 0.37f, 0.33f, 1}, 1);
  });
  engine::Templates::Register<render::ParticleSystem>(kVoxelExplosionTemplate, [](GameObject& go) {
    Burst(go, 24, 5, 0.4f, {0.85f, 0.8f, 0.7f, 1}, Color{0.55f, 0.5f, 0.45f, 1}, 0.3f);
  });
  engine::Templates::Register<engine::Image>(kCoinTemplate, [](GameObject& go) {
    engine::RectTransform::Require(go).SetSizeDelta({64, 64});
    go.AddComponent<engine::Image>()->SetSprite("Coin");
  });
}

void UseLevelEffects(DestructibleObject& model) {
  model._coinTemplate = kCoinTemplate;
  model._templateDestroy = kVoxelDebrisTemplate;
  model._templateExplosionStone = kVoxelExplosionTemplate;
  model._mediumHitClips = GetLevelSounds().mediumBursts;
  model._bigHitClips = GetLevelSounds().bigBursts;
}

GunController* BuildSlingshot(engine::Transform* parent, Vec3 position) {
  GameObject* root = GameObject::Create("Slingshot", parent);
  // This is a world position, and the pouch gets the same one below, so the two coincide even
  // under a parent that is away from the origin.
  root->transform().SetPosition(position);
  std::vector<engine::Ref<GameObject>> skins;
  for (int i = 1; i <= 4; ++i) {
    // The temporary file name lives until the call returns, which is long enough because VoxelArt
    // builds its own string from it. For i = 2 it reads skin-2.json.
    GameObject* skin = VoxelArt(("skin-" + std::to_string(i)).c_str(), &root->transform(), "Skin " + std::to_string(i));
    // The fork's tips, about 1.3 up, hold the bands around the pouch.
    skin->transform().SetLocalPosition({0, -1.3f, 0.05f});
    // Skins 2 to 4 are loaded but hidden, so showing another one needs no file read.
    skin->SetActive(i == 1);
    skins.push_back(skin);
  }
  // The pouch, the preview and the aim marker are siblings of the slingshot, so moving its root
  // later does not carry them along.
  GameObject* pouch = VoxelArt("pouch", parent, "Pouch");
  pouch->transform().SetPosition(position);
  GameObject* previewObject = GameObject::Create("Trajectory", parent);
  auto* line = previewObject->AddComponent<render::LineRenderer>();
  line->SetSharedMaterial(render::MaterialLibrary::Shared().Find("Line"));
  line->SetUseWorldSpace(true);
  line->SetTextureMode(render::LineTextureMode::Tile);
  GameObject* aim = GameObject::Create("AimMarker", parent);
  GameObject* ring = GameObject::Create("Ring", &aim->transform());
  ring->transform().SetLocalEulerAngles({90, 0, 0});
  Solid(*ring, render::Mesh::Torus(0.5f, 0.06f, 32, 8), {1, 1, 1, 0.9f}, "Unlit");
  aim->SetActive(false);
  auto* preview = previewObject->AddComponent<TrajectoryRenderer>();
  preview->_aim = aim;
  // The field takes a bit mask rather than a layer number: layer 9 becomes 512.
  preview->_layerVoxel = engine::physics::LayerBit(VoxelLayer());
  preview->Setup();

  // The gun comes last because its fields refer to the objects made above.
  auto* gun = root->AddComponent<GunController>();
  gun->_projectileTemplate = kProjectileTemplate;
  gun->_pullObject = pouch;
  gun->_trajectoryRenderer = preview;
  gun->_skins = skins;
  gun->_launchClips = GetLevelSounds().launch;
  return gun;
}

GameObject* BuildPodium(engine::Transform* parent) {
  GameObject* podium = GameObject::Create("Podium", parent);
  // The cylinder mesh is 1 across and 1 high about its centre: 9.6 across, its top at 0.
  podium->transform().SetLocalPosition({0, -0.25f, 0});
  // VoxelDestruction uses the same radius to decide where debris bounces, so the drawn disc and
  // the bounce area change together.
  podium->transform().SetLocalScale({2 * kPodiumRadius, 0.5f, 2 * kPodiumRadius});
  Solid(*podium, render::Mesh::Cylinder(64), {0.36f, 0.42f, 0.5f, 1});
  return podium;
}

}  // namespace game
