// The game-wide sound service: sound effects from a pool of sources that each level's sound
// component collects, and one music channel that lives as long as the service. It holds the
// sound and music switches itself, so they can be set at any time (before the first level,
// between levels) by the game's settings or by the earning-network package; they take effect
// on the level's sources and the music channel as soon as those exist.
#pragma once
#include <list>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/services/SettingsMap.h"
#include "game/services/Singleton.h"
#include "game/services/SoundManagerComponent.h"

namespace game {

class SoundManager : public Singleton<SoundManager> {
 public:
  static constexpr const char* kTypeName = "SoundManager";
  static constexpr const char* kComponentObjectName = "SoundManager";
  static constexpr const char* kSourceObjectName = "SoundObject";

  bool IsSounds() const { return isSounds_; }
  void SetIsSounds(bool on);
  bool IsMusic() const { return isMusic_; }
  void SetIsMusic(bool on);

  // Called by every level's build: forgets the previous level's idle sources, makes this
  // level's sound component, makes the music channel once, and applies "OnSounds" and "OnMusic".
  void Setup(const SettingsMap& settings);

  // Plays a clip on a pooled source; nothing (and no source is taken) while sound effects are
  // off or no level has its sound component.
  engine::AudioSource* PlaySound(std::shared_ptr<const engine::AudioClip> clip, bool isLoop, float volume);
  void PlayMusic(std::shared_ptr<const engine::AudioClip> clip, bool isLoop, float volume);
  void StopMusic();

  // A source for the level's component: the most recently pooled live one, or a new one.
  engine::AudioSource* GetSound();
  void PutPoolSound(engine::AudioSource* source);
  void ClearPool();

  SoundManagerComponent* Component() const { return _component.Get(); }
  engine::AudioSource* MusicChannel() const { return _audioSourceMusic.Get(); }
  size_t PooledCount() const { return _poolAudioSources.size(); }

 private:
  std::list<engine::Ref<engine::AudioSource>> _poolAudioSources;
  engine::Ref<SoundManagerComponent> _component;
  engine::Ref<engine::AudioSource> _audioSourceMusic;
  bool isSounds_ = true;
  bool isMusic_ = true;
};

}  // namespace game
