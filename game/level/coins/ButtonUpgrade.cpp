/*
 * Keeps one stat's price on screen and turns a click into a purchase. Prices arrive as a map from
 * the gun controller, or singly through the callback of a click, and all end in UpdatePrice, which
 * stores the price and sets text, colour and usability together. Wallet changes rerun that step
 * with the stored price. Setup must come before any of this, and Destroy undoes its subscriptions.
 */
#include "game/level/coins/ButtonUpgrade.h"

#include <memory>

#include <fmt/format.h>

#include "engine/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/level/LevelServices.h"
#include "game/level/slingshot/GunController.h"

namespace game {

engine::Button* ButtonUpgrade::GetButton() const { return _button.Get(); }

void ButtonUpgrade::Setup(ICoinsChanger* coinsChanger, ICoinsEvent* coinsEvent, GunController* gunController) {
  _coinsChanger = coinsChanger;
  _gunController = gunController;
  if (gunController)
    prices_ = gunController->OnLoadPropertiesEvent().Connect([this](const PriceMap& m) { GetInitialPrice(m); });
  if (coinsEvent) coins_ = coinsEvent->OnCoinsChanged().Connect([this](int coins) { UpdateStateButton(coins); });
  _button = GetComponent<engine::Button>();
  if (engine::Button* b = _button.Get()) click_ = b->onClick.AddListener([this] { ClickButtonUpgrade(); });
}

void ButtonUpgrade::GetInitialPrice(const PriceMap& prices) {
  // A key absent from the map counts as price 0, so the button shows the same "MAX" state as a
  // fully upgraded stat.
  auto it = prices.find(_key);
  UpdatePrice(it == prices.end() ? 0 : it->second);
}

void ButtonUpgrade::UpdatePrice(int price) {
  _currentPrice = price;
  // Zero is the marker for no further step, not a free upgrade; ClickButtonUpgrade refuses it too.
  if (price == 0) {
    if (engine::Text* t = _priceText.Get()) t->text = "MAX";
    Interactable(false);
    return;
  }
  if (engine::Text* t = _priceText.Get()) t->text = fmt::format("{}$", price);
  // Without a wallet the price is still shown, but the button stays disabled.
  Interactable(_coinsChanger && _coinsChanger->CheckPurchase(price));
}

void ButtonUpgrade::UpdateStateButton(int /*coins*/) { UpdatePrice(_currentPrice); }

void ButtonUpgrade::Interactable(bool on) {
  const engine::Color c = on ? _enableColor : _disableColor;
  if (engine::Text* t = _labelText.Get()) t->color = c;
  if (engine::Text* t = _priceText.Get()) t->color = c;
  if (engine::Image* i = _icons.Get()) i->color = c;
  if (engine::Button* b = _button.Get()) b->SetInteractable(on);
}

void ButtonUpgrade::ClickButtonUpgrade() {
  const int price = _currentPrice;
  // The button is meant to be usable only when affordable; a click that comes anyway (from
  // code, or after the wallet changed) buys nothing.
  if (price == 0 || !_coinsChanger || !_coinsChanger->CheckPurchase(price)) return;
  // A click during the previous punch would otherwise start from a half-scaled button, so the old
  // tween goes and the scale returns to one first.
  engine::Tweens::Kill(transform());
  transform().SetLocalScale(engine::Vec3::One());
  engine::Tweens::PunchScale(transform(), {0.12f, 0.12f, 0.12f}, 0.4f, 1, 0);
  PlayLightHaptic();
  if (_audioClip) PlayRandomClip({_audioClip}, 1.0f);
  // Paid with the price shown at the click, once, after the upgrade was applied.
  auto paid = std::make_shared<bool>(false);
  ICoinsChanger* wallet = _coinsChanger;
  engine::Ref<ButtonUpgrade> self(this);
  // The listener decides whether and when to call back, so the wallet must outlive the callback.
  // The shared flag makes a second call do nothing, even from a copy of the function. The button
  // is held weakly: if it is gone by then, the charge still happens and only the display update is
  // skipped.
  OnClickUpgradeButton.Raise(_key, [wallet, price, paid, self](int next) {
    if (*paid) return;
    *paid = true;
    // Reduce raises the coins event, which may refresh this button with the old price;
    // UpdatePrice(next) therefore comes after it and has the last word.
    wallet->Reduce(price);
    if (ButtonUpgrade* b = self.Get()) b->UpdatePrice(next);
  });
}

void ButtonUpgrade::Destroy() {
  engine::Tweens::Kill(transform());
  prices_.Disconnect();
  coins_.Disconnect();
  if (engine::Button* b = _button.Get()) b->onClick.RemoveListener(click_);
}

}  // namespace game
