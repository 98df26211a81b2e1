// The few level services the voxel model, the slingshot and the coins use: pooled objects by
// template name, one-shot sounds picked at random from a list, and the light haptic. One place
// binds them to the game's pools and sound and vibration services.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/audio/AudioClip.h"

namespace game {

using ClipList = std::vector<std::shared_ptr<engine::AudioClip>>;

// An object of the template, placed; null (logged) for an unknown template, none for an empty name.
engine::GameObject* TakeFromPool(const std::string& templateName, engine::Vec3 position, engine::Quat rotation);
void ReturnToPool(engine::GameObject* object);
// One clip of the list at random, not looping; an empty list plays nothing.
void PlayRandomClip(const ClipList& clips, float volume);
void PlayLightHaptic();

}  // namespace game
