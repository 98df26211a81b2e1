/*
 * Ties pooled coin objects to the flight's ids: the flight computes positions and arrivals, and
 * this class copies them onto the objects and the icon. The map from id to object holds an entry
 * from AddCoinsToList until Return removes it on arrival, on Clear or on a refused join.
 */
#include "game/level/coins/CoinsAsset.h"

#include "engine/Time.h"
#include "game/level/LevelServices.h"

namespace game {

void CoinsAsset::Setup(engine::RectTransform* target, ICoinsChanger* coinsChanger, engine::Canvas* canvas) {
  target_ = target;
  canvas_ = canvas;
  multiplierCoins_ = 0;
  // Coins left from an earlier level go back directly rather than through Return, which would
  // erase from the map while it is being walked. This must precede replacing the flight, which
  // forgets its ids.
  for (auto& [id, coin] : coins_) ReturnToPool(coin.Get());
  coins_.clear();
  CoinFlightSettings s;
  s.valueAddScale = _valueAddScale;
  s.maxScale = _maxScale;
  s.speedMove = _speedMove;
  flight_ = CoinFlight(s, [this](CoinFlight::CoinId id) { Return(id); });
  flight_.Setup(coinsChanger);
  // A new flight starts at scale one; taking over the icon's current scale avoids a jump on the
  // first Tick.
  if (target) flight_.SetIconScale(target->transform().localScale());
}

void CoinsAsset::Setup(IUpdater& updater, IGameStateChanger& stateChanger, engine::RectTransform* target,
                       ICoinsChanger* coinsChanger, engine::Canvas* canvas) {
  Setup(target, coinsChanger, canvas);
  updater.AddTo(*this);
  stateConnection_ = stateChanger.OnStateChanged().Connect([this](GameState state) { OnGameStateChange(state); });
}

void CoinsAsset::OnGameStateChange(GameState state) {
  if (state == GameState::GameFail || state == GameState::GameComplete) Clear();
}

void CoinsAsset::AddCoinsToList(engine::GameObject* coin) {
  if (!coin) return;
  CoinFlight::CoinId id = nextId_++;
  // The entry must exist before flight_.Add, because a closed flight calls Return immediately and
  // Return finds the coin through this map.
  coins_[id] = coin;
  if (engine::Canvas* canvas = canvas_.Get()) {
    engine::Vec3 at = coin->transform().position();
    coin->transform().SetParent(&canvas->transform());
    // The position read before re-parenting is put back, so the coin starts its flight where it
    // was.
    coin->transform().SetPosition(at);
  }
  flight_.Add(id, coin->transform().position());
}

void CoinsAsset::Tick() {
  engine::RectTransform* target = target_.Get();
  // Without a target the coins wait where they are, uncredited.
  if (!target) return;
  flight_.Tick(engine::Time::deltaTime(), target->transform().position());
  target->transform().SetLocalScale(flight_.IconScale());
  // Arrived coins have already left both lists during flight_.Tick, so only those still flying are
  // moved here.
  for (const CoinFlight::Coin& c : flight_.Coins())
    if (auto it = coins_.find(c.id); it != coins_.end())
      if (engine::GameObject* coin = it->second.Get()) coin->transform().SetPosition(c.position);
}

void CoinsAsset::AddCoin(int value) {
  flight_.AddCoin(value);
  if (engine::RectTransform* target = target_.Get()) target->transform().SetLocalScale(flight_.IconScale());
}

void CoinsAsset::Clear() {
  flight_.Clear();
  stateConnection_.Disconnect();
}

void CoinsAsset::Return(CoinFlight::CoinId id) {
  auto it = coins_.find(id);
  if (it == coins_.end()) return;
  ReturnToPool(it->second.Get());
  coins_.erase(it);
}

}  // namespace game
