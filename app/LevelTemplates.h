// The level's pooled object templates: the projectile, the coin that flies on the canvas, and
// the hit, debris and explosion effects. Registered by name for the pools and the scene data.
#pragma once

namespace app {

inline constexpr const char* kProjectileTemplate = "Projectile";
inline constexpr const char* kCoinTemplate = "Coin";
inline constexpr const char* kHitTemplate = "HitSparkle";
inline constexpr const char* kDebrisTemplate = "Debris";
inline constexpr const char* kExplosionTemplate = "ExplosionStone";

void RegisterLevelTemplates();

}  // namespace app
