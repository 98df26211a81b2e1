// The slingshot's launches left and projectiles alive: a launch spends one, and the magazine
// is empty (the level fails) when no projectile is alive and none is left to launch.
#pragma once

namespace game {

class Magazine {
 public:
  void Reset(int ammo) {
    ammo_ = ammo;
    alive_ = 0;
  }
  void SetAmmo(int ammo) { ammo_ = ammo; }
  int Ammo() const { return ammo_; }
  int Alive() const { return alive_; }

  void Spawned() { ++alive_; }
  // One launch; true when that was the last one (the slingshot stops listening to the stick).
  bool Launched() { return --ammo_ <= 0; }
  // A projectile ended; true when the magazine is now empty.
  bool Ended() {
    if (alive_ > 0) --alive_;
    return alive_ == 0 && ammo_ <= 0;
  }

 private:
  int ammo_ = 0;
  int alive_ = 0;
};

}  // namespace game
