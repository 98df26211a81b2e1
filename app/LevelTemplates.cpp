/*
 * Builds the level's objects in code. Each registration pairs a template name with a function that
 * dresses a new game object, and names the component type the template is registered for. The
 * projectile is assembled from body, collider, script and a visible child ball, while the three
 * effects share one helper and differ only in their numbers.
 */
#include "app/LevelTemplates.h"

#include "engine/GameObject.h"
#include "engine/Templates.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/level/LevelLayers.h"
#include "game/level/LevelSounds.h"
#include "game/level/slingshot/ParticleController.h"
#include "game/level/slingshot/Projectile.h"

namespace app {

namespace {
// Speed and size are upper bounds: with speed 4 and size 0.18, particles start at 2 to 4 and
// measure 0.108 to 0.18.
void Effect(engine::GameObject& go, engine::Color colour, float speed, float size, int count, float gravity) {
  auto* particles = go.AddComponent<engine::render::ParticleSystem>();
  auto& main = particles->main();
  main.duration = 0.6f;
  main.startLifetime = {0.3f, 0.7f};
  main.startSpeed = {speed * 0.5f, speed};
  main.startSize = {size * 0.6f, size};
  main.startColor = colour;
  main.gravityModifier = gravity;
  main.drag = 1.5f;
  // The whole count leaves in one burst at time 0. The cap below is twice that, so 14 particles
  // get room for 28.
  main.bursts = {{0, static_cast<float>(count)}};
  main.maxParticles = count * 2;
  particles->SetMaterial(engine::render::MaterialLibrary::Shared().Find("Particle"));
  go.AddComponent<game::ParticleController>();
}
}  // namespace

void RegisterLevelTemplates() {
  engine::Templates::Register<engine::Rigidbody>(kProjectileTemplate, [](engine::GameObject& go) {
    go.layer = game::ProjectileLayer();
    go.AddComponent<engine::Rigidbody>();
    // A ball of diameter 0.2 at scale 1; the projectile's size upgrade scales it.
    go.AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    auto* projectile = go.AddComponent<game::Projectile>();
    // The effect is linked by template name, so it must stay the name registered for the hit
    // below.
    projectile->_sparkleHit = kHitTemplate;
    projectile->_hitClips = game::GetLevelSounds().hits;
    engine::GameObject* ball = engine::GameObject::Create("Ball", &go.transform());
    // The scale sits on the child, so it leaves the root's collider alone. Change both together:
    // 0.2 across is twice the radius 0.1.
    ball->transform().SetLocalScale({0.2f, 0.2f, 0.2f});
    auto* renderer = ball->AddComponent<engine::render::MeshRenderer>(
        engine::render::Mesh::Sphere(), engine::render::MaterialLibrary::Shared().Find("Default"));
    // The colour goes into this renderer's property block because the material is shared, and
    // tinting it would recolour its other users.
    engine::render::PropertyBlock block;
    block.SetColor(engine::render::kColorProperty, {0.25f, 0.22f, 0.2f, 1});
    renderer->SetPropertyBlock(block);
  });
  // A coin flies over the canvas from where its voxel broke to the HUD's coin icon.
  engine::Templates::Register<engine::RectTransform>(kCoinTemplate, [](engine::GameObject& go) {
    engine::RectTransform::Require(go).SetSizeDelta({72, 72});
    auto* image = go.AddComponent<engine::Image>();
    image->SetSprite("Coin");
    // A coin in flight must not catch taps meant for the controls beneath it.
    image->raycastTarget = false;
  });
  engine::Templates::Register<engine::render::ParticleSystem>(kHitTemplate, [](engine::GameObject& go) {
    Effect(go, {1, 0.85f, 0.4f, 1}, 4, 0.18f, 14, 0);
  });
  // Full gravity makes these chips fall, where the hit's sparks above have none.
  engine::Templates::Register<engine::render::ParticleSystem>(kDebrisTemplate, [](engine::GameObject& go) {
    Effect(go, {0.75f, 0.7f, 0.62f, 1}, 3, 0.12f, 8, 1);
  });
  engine::Templates::Register<engine::render::ParticleSystem>(kExplosionTemplate, [](engine::GameObject& go) {
    Effect(go, {1, 0.6f, 0.25f, 1}, 6, 0.3f, 24, 0.3f);
  });
}

}  // namespace app
