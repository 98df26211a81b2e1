#include "autoplay/LevelAim.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/physics/Physics.h"
#include "game/input/JoystickVirtual.h"
#include "game/level/DestructibleObject.h"
#include "game/level/slingshot/GunController.h"

namespace autoplay {

namespace {
// The level's slingshot, stick and model as the bot sees them. Each is looked up again only
// once the one found before is gone (a new level scene): a search walks every object of the
// scene, thousands of voxels, and the bot asks every frame.
struct LevelParts {
  engine::Ref<game::GunController> gun;
  engine::Ref<game::JoystickVirtual> stick;
  engine::Ref<game::DestructibleObject> model;

  template <typename T>
  static T* Find(engine::Ref<T>& ref) {
    if (!ref.Get())
      if (T* found = engine::FindFirstComponent<T>()) ref = engine::Ref<T>(found);
    return ref.Get();
  }
  // What the projectile breaks: stone well below its full power, as its power falls with its
  // speed.
  static bool Breakable(const game::VoxelDestruction& d, game::VoxelIndex v, float power) {
    return d.CurrentHealth(v) < power * 0.8f;
  }
};

}  // namespace

AutoplayAim LevelAim() {
  auto parts = std::make_shared<LevelParts>();
  AutoplayAim aim;
  aim.model = [parts]() -> std::optional<AimModel> {
    auto* gun = LevelParts::Find(parts->gun);
    auto* stick = LevelParts::Find(parts->stick);
    if (!gun) return std::nullopt;
    AimModel m;
    m.origin = gun->transform().position();
    m.forward = gun->transform().forward();
    m.pull = {gun->_strengthShoot, gun->_strengthTension, gun->_speedTension, gun->_directionUp};
    m.gravity = engine::Physics::gravity();
    m.spreadDegrees = gun->Spread();
    m.clearance = 0.1f * gun->Size();  // the projectile's sphere: radius 0.1 per unit of size
    if (auto* model = LevelParts::Find(parts->model)) m.cell = model->_scaleVoxel;
    if (stick) {
      m.sensitivity = stick->_sensitivity;
      m.limitPixels = static_cast<float>(stick->_limitOffsetStickImage);
    }
    return m;
  };
  aim.ammo = [parts] {
    auto* gun = LevelParts::Find(parts->gun);
    return gun ? gun->Ammo() : 0;
  };
  aim.standing = [parts] {
    std::vector<AimTarget> out;
    auto* model = LevelParts::Find(parts->model);
    auto* gun = LevelParts::Find(parts->gun);
    if (!model) return out;
    const game::VoxelDestruction& d = model->Destruction();
    const game::DependencyGraph& deps = d.Dependencies();
    const engine::Vec3 origin = model->transform().position();
    // What a break brings down: the standing voxels resting on it, directly or through others.
    // A voxel the projectile cannot break brings down nothing.
    const float power = gun ? gun->Power() : 0;
    std::vector<std::uint32_t> seen(d.Count(), 0), stack;
    std::uint32_t mark = 0;
    for (game::VoxelIndex v = 0; v < d.Count(); ++v) {
      if (d.Destroyed(v)) continue;
      float yield = 0;
      if (LevelParts::Breakable(d, v, power)) {
        ++mark;
        stack.assign(1, static_cast<std::uint32_t>(v));
        seen[v] = mark;
        while (!stack.empty()) {
          const std::uint32_t u = stack.back();
          stack.pop_back();
          ++yield;
          for (const std::uint32_t* it = deps.Begin(u); it != deps.End(u); ++it)
            if (seen[*it] != mark && !d.Destroyed(*it)) {
              seen[*it] = mark;
              stack.push_back(*it);
            }
        }
      }
      out.push_back({origin + d.Position(v), yield});
    }
    return out;
  };
  aim.strongShare = [parts] {
    auto* model = LevelParts::Find(parts->model);
    auto* gun = LevelParts::Find(parts->gun);
    if (!model) return 0.0f;
    const game::VoxelDestruction& d = model->Destruction();
    const float power = gun ? gun->Power() : 0;
    size_t standing = 0, strong = 0;
    for (game::VoxelIndex v = 0; v < d.Count(); ++v) {
      if (d.Destroyed(v)) continue;
      ++standing;
      strong += LevelParts::Breakable(d, v, power) ? 0 : 1;
    }
    return standing ? static_cast<float>(strong) / static_cast<float>(standing) : 0.0f;
  };
  return aim;
}


}  // namespace autoplay
