// A level's sound component, on the level's object "SoundManager": it holds the sound-effect
// sources that were started in this level, mutes them together, and each frame hands the
// ones that have finished back to the sound service's pool.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/audio/AudioSource.h"

namespace game {

class SoundManager;

class SoundManagerComponent : public engine::Component {
 public:
  bool Mute() const { return _mute; }
  // Stores the flag and mutes (or unmutes) every source in the active list; muted sources
  // keep playing, so unmuting lets them go on.
  void SetMute(bool mute);
  void AddAudioSources(engine::AudioSource* source);
  // Finished sources go back to the pool; neighbours that finished together all go in one pass.
  void UpdateList();
  const std::vector<engine::Ref<engine::AudioSource>>& ActiveSources() const { return _activeAudioSources; }

  void OnUpdate() override { UpdateList(); }

 private:
  std::vector<engine::Ref<engine::AudioSource>> _activeAudioSources;
  bool _mute = false;
};

}  // namespace game
