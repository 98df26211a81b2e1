/*
 * Plays effects on recycled audio sources and music on one dedicated source. A source goes from
 * GetSound into the level component's active list and comes back through PutPoolSound once it has
 * finished. Setup must run before either kind of playback can be heard, because it makes the level
 * component and the music source; until then the play calls return without effect.
 */
#include "game/services/SoundManager.h"

#include "engine/GameObject.h"

namespace game {

void SoundManager::SetIsSounds(bool on) {
  isSounds_ = on;
  if (SoundManagerComponent* c = _component.Get()) c->SetMute(!on);
}

void SoundManager::SetIsMusic(bool on) {
  isMusic_ = on;
  if (engine::AudioSource* music = _audioSourceMusic.Get()) music->SetMute(!on);
}

void SoundManager::Setup(const SettingsMap& settings) {
  ClearPool();
  engine::GameObject* holder = engine::GameObject::Create(kComponentObjectName);
  _component = holder->AddComponent<SoundManagerComponent>();
  // The music source sits on the service's own object, so later levels reuse it instead of adding
  // a second one.
  if (!_audioSourceMusic) {
    auto* music = gameObject()->AddComponent<engine::AudioSource>();
    music->channel = engine::AudioChannel::Music;
    _audioSourceMusic = music;
  }
  // The switches are applied last so that they reach the component and music source made above.
  SetIsSounds(SettingSwitch(settings, "OnSounds"));
  SetIsMusic(SettingSwitch(settings, "OnMusic"));
}

engine::AudioSource* SoundManager::PlaySound(std::shared_ptr<const engine::AudioClip> clip, bool isLoop, float volume) {
  SoundManagerComponent* component = _component.Get();
  if (!isSounds_ || !component || component->IsBeingDestroyed() || component->Mute()) return nullptr;
  engine::AudioSource* source = GetSound();
  if (!source) return nullptr;
  source->clip = std::move(clip);
  source->loop = isLoop;
  source->SetVolume(volume);
  source->SetMute(component->Mute());
  source->Play();
  return source;
}

engine::AudioSource* SoundManager::GetSound() {
  SoundManagerComponent* component = _component.Get();
  if (!component) return nullptr;
  engine::AudioSource* source = nullptr;
  // Each entry is popped whether it is usable or not: if the front one is dead and the second
  // alive, the second is returned and the pool ends two shorter.
  while (!_poolAudioSources.empty() && !source) {
    engine::AudioSource* pooled = _poolAudioSources.front().Get();
    _poolAudioSources.pop_front();
    // Sources of a level that is gone (or destroyed by anyone) are dropped.
    if (pooled && !pooled->IsBeingDestroyed() && !pooled->gameObject()->IsBeingDestroyed()) source = pooled;
  }
  if (source) {
    source->gameObject()->SetActive(true);
  } else {
    engine::GameObject* go = engine::GameObject::Create(kSourceObjectName);
    source = go->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
  }
  component->AddAudioSources(source);
  source->transform().SetParent(&component->transform());
  return source;
}

void SoundManager::PutPoolSound(engine::AudioSource* source) {
  if (!source) return;
  // The pool does not look for duplicates, so a source must be returned once per use, or two
  // sounds could share it.
  _poolAudioSources.emplace_front(source);
  source->Stop();
  source->gameObject()->SetActive(false);
}

void SoundManager::ClearPool() { _poolAudioSources.clear(); }

void SoundManager::PlayMusic(std::shared_ptr<const engine::AudioClip> clip, bool isLoop, float volume) {
  engine::AudioSource* music = _audioSourceMusic.Get();
  if (!music) return;
  music->clip = std::move(clip);
  music->loop = isLoop;
  music->SetVolume(volume);
  // With music off the clip still starts, only muted, so SetIsMusic(true) makes it audible partway
  // through.
  music->SetMute(!isMusic_);
  music->Play();
}

void SoundManager::StopMusic() {
  if (engine::AudioSource* music = _audioSourceMusic.Get()) music->Stop();
}

}  // namespace game
