/*
 * Turns stick touches into shots: a touch takes a projectile from the pool, each frame of the held
 * touch pulls it back with the pouch and refreshes direction_, and the release launches along that
 * direction. Setup has to run first, since it loads the stats and connects the stick. The launches
 * left are held twice, in magazine_ and in upgrades_, and both must change together. A projectile
 * stays in alive_ from its spawn to its death event, where an exhausted magazine is noticed.
 */
#include "game/level/slingshot/GunController.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/tween/Tweens.h"
#include "game/cameras/IWatcher.h"
#include "game/input/JoystickVirtual.h"
#include "game/level/slingshot/Projectile.h"
#include "game/level/slingshot/TrajectoryRenderer.h"
#include "game/services/PoolManager.h"

namespace game {

using engine::Vec3;

// _upgrades is declared before upgrades_, so its defaults are already in place here;
// LoadProperties hands the table over again later.
GunController::GunController() : upgrades_(std::make_unique<SlingshotUpgrades>(_upgrades, engine::Stores::Save())) {}

GunController::~GunController() = default;

void GunController::OnCreate() {
  if (engine::GameObject* pouch = _pullObject.Get()) defaultPositionPullObject_ = pouch->transform().position();
}

void GunController::LoadProperties() {
  // The table may have been set by scene data after creation.
  upgrades_->SetTable(_upgrades);
  // The ammunition counts down from the stat as soon as the stats are known, before anyone hears.
  auto sync = upgrades_->OnUpdateAmmoEvent.Connect([this](int ammo) { magazine_.SetAmmo(ammo); });
  upgrades_->LoadProperties();
}

void GunController::Setup(UpgradeButtonEvent* upgradeButton, engine::Event<int>* changeSkin, IWatcher* watcher,
                          JoystickVirtual* joystick) {
  // LaunchProjectile springs the pouch back to this position, so it has to be read while the pouch
  // is at rest.
  if (engine::GameObject* pouch = _pullObject.Get()) defaultPositionPullObject_ = pouch->transform().position();
  magazine_.Reset(0);
  LoadProperties();
  magazine_.SetAmmo(upgrades_->AmmoLeft());
  watcher_ = watcher;
  joystick_ = joystick;
  if (changeSkin) changeSkin_ = changeSkin->Connect([this](int index) { ChangeSkin(index); });
  if (joystick) {
    touchDown_ = joystick->OnTouchDownEvent.Connect([this] { SpawnProjectile(); });
    touchReleased_ = joystick->OnTouchReleasedEvent.Connect([this] { LaunchProjectile(); });
  }
  if (upgradeButton)
    upgradeButton_ = upgradeButton->Connect(
        [this](const std::string& key, const std::function<void(int)>& callback) { UpgradeProperty(key, callback); });
}

void GunController::OnUpdate() {
  JoystickVirtual* stick = joystick_.Get();
  // At the default 6 per second, a frame of 1/60 s closes 10 % of the remaining distance, so the
  // pull eases out near its target.
  if (stick && stick->IsTouch() && CurrentProjectile()) TensionRope(engine::Time::deltaTime() * _speedTension);
}

Projectile* GunController::CurrentProjectile() const { return currentProjectile_.Get(); }

void GunController::TensionRope(float t) {
  JoystickVirtual* stick = joystick_.Get();
  const Vec3 stickDirection = stick ? stick->Direction() : Vec3{};
  direction_ = PullVelocity(transform().forward(), stickDirection, Pull());
  const Vec3 target = PullTarget(transform().position(), direction_, Pull());
  // LerpUnclamped would shoot past the target above 1: a 0.25 s frame at speed 6 gives 1.5,
  // clamped to land exactly on it.
  const float k = engine::math::Clamp01(t);
  Vec3 origin = target;
  if (engine::GameObject* pouch = _pullObject.Get()) {
    pouch->transform().SetPosition(Vec3::LerpUnclamped(pouch->transform().position(), target, k));
    origin = pouch->transform().position();
  }
  if (Projectile* p = CurrentProjectile())
    p->transform().SetPosition(Vec3::LerpUnclamped(p->transform().position(), target, k));
  if (TrajectoryRenderer* preview = _trajectoryRenderer.Get()) preview->ShowTrajectory(origin, direction_, Spread());
}

void GunController::SpawnProjectile() {
  // One projectile waits in the pouch at a time; LaunchProjectile frees the slot.
  if (CurrentProjectile()) return;
  // The spring-back of the last launch runs for a second and would fight the new pull.
  if (engine::GameObject* pouch = _pullObject.Get()) engine::Tweens::Kill(pouch->transform());
  Projectile* p = PoolManager::GetPool<Projectile>(_projectileTemplate, transform().position());
  if (!p) return;
  p->Setup(watcher_, upgrades_->Power(), upgrades_->Size());
  currentProjectile_ = p;
  // Keeping the connection beside its projectile ties it to one flight: CheckFailGame erases both,
  // so a reused pooled object is not counted twice.
  alive_.emplace_back(p, p->OnDeathProjectileEvent.Connect([this](Projectile& ended) { CheckFailGame(ended); }));
  magazine_.Spawned();
}

void GunController::LaunchProjectile() {
  Projectile* p = CurrentProjectile();
  if (!p) return;
  // With the default table an accuracy of 4.5 leaves 15 - 4.5 = 10.5, so pitch and yaw each stray
  // up to 10.5 degrees either way.
  const float spread = Spread();
  const float pitch = engine::Random::Range(-spread, spread);
  const float yaw = engine::Random::Range(-spread, spread);
  p->Launch(game::Spread(direction_, pitch, yaw));
  currentProjectile_.Reset();
  if (engine::GameObject* pouch = _pullObject.Get())
    engine::Tweens::Move(pouch->transform(), defaultPositionPullObject_, 1.0f).SetEase(engine::Ease::OutElastic, 2.0f);
  PlayRandomClip(_launchClips, 1.0f);
  if (watcher_) watcher_->Shake(1.2f, 0.2f);
  if (TrajectoryRenderer* preview = _trajectoryRenderer.Get()) preview->Hide();
  // Ammunition is spent here, not at the spawn: from 2, the first launch leaves 1 and the second
  // 0, which disconnects the stick.
  if (magazine_.Launched()) UnSubscribe();
  // Stored before the event, so a listener that reads AmmoLeft sees the number it was sent.
  upgrades_->SetAmmoLeft(magazine_.Ammo());
  upgrades_->OnUpdateAmmoEvent.Raise(magazine_.Ammo());
}

void GunController::CheckFailGame(Projectile& projectile) {
  auto it = std::find_if(alive_.begin(), alive_.end(), [&](const auto& e) { return e.first == &projectile; });
  if (it == alive_.end()) return;  // not one of ours, or already counted
  alive_.erase(it);
  // With 0 left and two projectiles alive, the first death stays silent and the second raises the
  // event.
  if (magazine_.Ended()) OnEmptyAmmoMagazineEvent.Raise();
}

void GunController::UnSubscribe() {
  touchDown_.Disconnect();
  touchReleased_.Disconnect();
}

void GunController::ChangeSkin(int index) {
  // An index outside the list switches every skin off.
  for (size_t i = 0; i < _skins.size(); ++i)
    if (engine::GameObject* skin = _skins[i].Get()) skin->SetActive(static_cast<int>(i) == index);
}

void GunController::UpgradeProperty(const std::string& key, const std::function<void(int)>& callback) {
  const int before = upgrades_->AmmoLeft();
  upgrades_->UpgradeProperty(key, callback);
  if (upgrades_->AmmoLeft() != before) magazine_.SetAmmo(upgrades_->AmmoLeft());
}

// The connected lambdas capture this, so they must be dropped before the controller goes; clearing
// alive_ does that for projectiles still in flight.
void GunController::OnDestroy() {
  if (engine::GameObject* pouch = _pullObject.Get()) engine::Tweens::Kill(pouch->transform());
  UnSubscribe();
  changeSkin_.Disconnect();
  upgradeButton_.Disconnect();
  alive_.clear();
}

}  // namespace game
