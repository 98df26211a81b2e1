// The few level services the voxel model, the slingshot and the coins use, over the game's
// pools and its sound and vibration services: pooled objects by template name, one-shot
// sounds picked at random from a list (an empty list plays nothing), and the light haptic.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/audio/AudioClip.h"

namespace game {

using ClipList = std::vector<std::shared_ptr<engine::AudioClip>>;

// An idle object of the template's pool (or a new one), placed; none for an empty name.
engine::GameObject* TakeFromPool(const std::string& templateName, engine::Vec3 position, engine::Quat rotation);
// The same with the template's own rotation.
engine::GameObject* TakeFromPool(const std::string& templateName, engine::Vec3 position);
void ReturnToPool(engine::GameObject* object);
// One clip of the list at random, not looping; an empty list plays nothing.
void PlayRandomClip(const ClipList& clips, float volume);
void PlayLightHaptic();

}  // namespace game
