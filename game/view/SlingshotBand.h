// The slingshot's rubber bands are hanging chains of short dark links between a fork tip and
// the pouch: slack while the pouch rests, straight when it is pulled past the band's length.
#pragma once
#include "engine/GameObject.h"
#include "game/view/ChainController.h"

namespace game {

inline constexpr const char* kBandLinkTemplate = "SlingshotBandLink";
inline constexpr const char* kBandMaterial = "SlingshotBand";
inline constexpr int kBandLinks = 12;
inline constexpr float kBandLinkSize = 0.05f;

// Registers the link template and its material (once per process is enough; again is harmless).
void RegisterSlingshotBandTemplate();
// A band object under parent, hung from forkTip to pouch.
ChainController* MakeSlingshotBand(engine::Transform* parent, engine::GameObject* forkTip, engine::GameObject* pouch);

}  // namespace game
