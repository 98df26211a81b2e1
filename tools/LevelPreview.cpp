/*
 * Loads one voxel model, builds a small offscreen scene around it and saves a single frame as PNG.
 * The model is read first, so a bad file is reported before a renderer is created. After that the
 * order is renderer, templates, camera, scene objects, a run of fixed time steps that puts the
 * shot in the air, then the screenshot request and the steps that answer it. A failure to load, to
 * draw offscreen or to write the picture puts a line on err and returns 1.
 */
#include "tools/LevelPreview.h"

#include <ostream>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SceneRenderer.h"
#include "game/level/LevelContent.h"
#include "game/level/VoxelModelBuilder.h"
#include "game/level/VoxelModelFile.h"
#include "game/level/slingshot/Projectile.h"
#include "game/services/PoolManager.h"

namespace game {

int PreviewLevel(const std::filesystem::path& model, const std::filesystem::path& png, std::ostream& err) {
  VoxelModelLoad load = ReadVoxelModelFile(model);
  if (!load.Ok()) {
    err << load.Message() << "\n";
    return 1;
  }
  engine::Engine engine;
  std::string error;
  auto system = engine::render::RenderSystem::Create(engine::render::RenderMode::Offscreen,
                                                     engine::render::WindowOptions{"Vorlakin", 540, 960}, error);
  if (!system) {
    err << "cannot draw offscreen: " << error << "\n";
    return 1;
  }
  engine::render::SceneRenderer renderer(engine, std::move(system));
  RegisterLevelTemplates();

  engine::GameObject* camera = engine::GameObject::Create("Main Camera");
  camera->tag = engine::Camera::kMainCameraTag;
  camera->AddComponent<engine::Camera>()->fieldOfView = 55;
  camera->transform().SetPosition({1.4f, 4.2f, -13.5f});
  camera->transform().LookAt({0, 1.8f, 0});

  BuildPodium(nullptr);
  DestructibleObject* d = BuildVoxelModel(load.model);
  UseLevelEffects(*d);
  d->Setup();
  GunController* gun = BuildSlingshot(nullptr, {0, 1.5f, -8});
  gun->Setup(nullptr, nullptr, nullptr, nullptr);
  engine.Step(1.0 / 60);

  // A shot on its way to the model's foot.
  Projectile* shot = PoolManager::GetPool<Projectile>(kProjectileTemplate, {0, 1.5f, -8});
  if (shot) {
    shot->Setup(nullptr, 7, 2.5f);
    shot->Launch(engine::Vec3{0.05f, 0.12f, 1}.Normalized() * 21.0f);
  }
  // Fourteen steps of 1/60 s give about 0.23 s of flight before the picture is asked for, so this
  // count sets how far along the shot appears.
  for (int i = 0; i < 14; ++i) engine.Step(1.0 / 60);
  bool done = false, ok = false;
  std::string shotError;
  // The callback writes to done, ok and shotError by reference, so it must not run after this
  // function returns. The loop below gives it up to three steps; if it never runs, ok stays false
  // and the error reads "no frame drawn".
  renderer.RequestScreenshot(png, [&](bool good, const std::string& why) {
    done = true;
    ok = good;
    shotError = why;
  });
  for (int i = 0; i < 3 && !done; ++i) engine.Step(1.0 / 60);
  engine.Shutdown();
  PoolManager::ClearPool();
  if (!ok) {
    err << "the picture was not written: " << (shotError.empty() ? "no frame drawn" : shotError) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace game
