// A lobby upgrade button: it shows the next step's price of its stat ("MAX" at the top), is
// only usable while the wallet can pay, and buys one step. The price it showed when clicked is
// charged only once the slingshot has applied the upgrade, and nothing is charged when no one
// applies it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/audio/AudioClip.h"
#include "game/level/coins/ICoinsChanger.h"
#include "game/level/slingshot/SlingshotUpgrades.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

class GunController;

class ButtonUpgrade : public engine::Component {
 public:
  // Scene data.
  std::string _key;  // "_ammo", "_size", "_power" or "_accuracy"
  engine::Ref<engine::Text> _priceText, _labelText;
  engine::Color _enableColor = engine::Color::White();
  engine::Color _disableColor{0.5f, 0.5f, 0.5f, 1};
  engine::Ref<engine::Image> _icons;
  std::shared_ptr<engine::AudioClip> _audioClip;

  // The slingshot applies the upgrade of the key and calls back with the next price.
  engine::Event<const std::string&, const std::function<void(int)>&> OnClickUpgradeButton;

  // Listens to the slingshot's prices and the wallet's changes, and to its button's clicks.
  void Setup(ICoinsChanger* coinsChanger, ICoinsEvent* coinsEvent, GunController* gunController);
  void GetInitialPrice(const PriceMap& prices);
  void UpdatePrice(int price);
  void UpdateStateButton(int coins);
  void Interactable(bool on);
  void ClickButtonUpgrade();
  // When play starts: the tweens and the three subscriptions go.
  void Destroy();

  int CurrentPrice() const { return _currentPrice; }
  engine::Button* GetButton() const;

 private:
  ICoinsChanger* _coinsChanger = nullptr;
  engine::Ref<GunController> _gunController;
  int _currentPrice = 0;
  engine::Ref<engine::Button> _button;
  engine::ScopedConnection prices_, coins_;
  engine::ListenerToken click_ = 0;
};

}  // namespace game
