// The slingshot: a touch loads a projectile into the pouch, dragging pulls the pouch back
// against the launch direction and shows the dotted preview, releasing launches with a spread
// that shrinks as accuracy grows and spends one unit of ammunition; when the last projectile
// ends with none left, the magazine is empty and the level fails. It also holds the upgrade
// stats and their prices (SlingshotUpgrades) and shows one of its skin models.
//
// Until the window manager and the skin controller exist, Setup takes their two events
// directly (either may be absent): the upgrade button's (key, price callback) and the skin change.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "game/level/LevelServices.h"
#include "game/level/slingshot/Magazine.h"
#include "game/level/slingshot/SlingshotUpgrades.h"
#include "game/level/slingshot/TrajectoryMath.h"

namespace game {

class IWatcher;
class JoystickVirtual;
class Projectile;
class TrajectoryRenderer;

using UpgradeButtonEvent = engine::Event<const std::string&, const std::function<void(int)>&>;

class GunController : public engine::Component {
 public:
  // Scene data.
  std::string _projectileTemplate;
  engine::Ref<engine::GameObject> _pullObject;  // the pouch
  engine::Ref<TrajectoryRenderer> _trajectoryRenderer;
  std::vector<engine::Ref<engine::GameObject>> _skins;
  ClipList _launchClips;
  float _strengthShoot = 20;
  float _strengthTension = 2;
  float _speedTension = 6;
  engine::Vec3 _directionUp{0, 0.25f, 0};
  UpgradeTable _upgrades;  // ammunition, size, power and accuracy with their prices

  engine::Event<> OnEmptyAmmoMagazineEvent;
  engine::Event<int>& OnUpdateAmmoEvent() { return upgrades_->OnUpdateAmmoEvent; }
  engine::Event<const PriceMap&>& OnLoadPropertiesEvent() { return upgrades_->OnLoadPropertiesEvent; }

  GunController();
  ~GunController() override;

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

  // Loads the stats and prices (their events fire), keeps the references and listens to the
  // stick, the upgrade buttons and the skin changes.
  void Setup(UpgradeButtonEvent* upgradeButton, engine::Event<int>* changeSkin, IWatcher* watcher,
             JoystickVirtual* joystick);
  void SpawnProjectile();
  void LaunchProjectile();
  void TensionRope(float t);
  void CheckFailGame(Projectile& projectile);
  void UnSubscribe();
  void ChangeSkin(int index);

  // The upgrades, which belong to the slingshot's saved data: see SlingshotUpgrades.
  void LoadProperties();
  int GetPrice(const std::string& key) const { return upgrades_->GetPrice(key); }
  void UpgradeProperty(const std::string& key, const std::function<void(int)>& callback);
  void ResetValues() { upgrades_->ResetValues(); }

  int Ammo() const { return magazine_.Ammo(); }
  int AliveProjectiles() const { return magazine_.Alive(); }
  float Size() const { return upgrades_->Size(); }
  float Power() const { return upgrades_->Power(); }
  float Accuracy() const { return upgrades_->Accuracy(); }
  float Spread() const { return _upgrades.accuracy.maximum - upgrades_->Accuracy(); }
  engine::Vec3 Direction() const { return direction_; }
  Projectile* CurrentProjectile() const;
  const SlingshotUpgrades& Upgrades() const { return *upgrades_; }

 private:
  PullSettings Pull() const { return {_strengthShoot, _strengthTension, _speedTension, _directionUp}; }

  std::unique_ptr<SlingshotUpgrades> upgrades_;
  Magazine magazine_;
  engine::Vec3 defaultPositionPullObject_;
  engine::Vec3 direction_;
  engine::Ref<JoystickVirtual> joystick_;
  IWatcher* watcher_ = nullptr;
  engine::Ref<Projectile> currentProjectile_;
  engine::ScopedConnection touchDown_, touchReleased_, upgradeButton_, changeSkin_;
  std::vector<std::pair<engine::Ref<Projectile>, engine::ScopedConnection>> alive_;
};

}  // namespace game
