/*
 * Tracks the sources started in the level and, on each update, passes on those that have stopped
 * playing.
 */
#include "game/services/SoundManagerComponent.h"

#include "game/services/RecycleFinished.h"
#include "game/services/SoundManager.h"

namespace game {

void SoundManagerComponent::SetMute(bool mute) {
  _mute = mute;
  // A source may have been destroyed since the last update, hence the null test.
  for (const auto& ref : _activeAudioSources)
    if (engine::AudioSource* s = ref.Get()) s->SetMute(mute);
}

void SoundManagerComponent::AddAudioSources(engine::AudioSource* source) {
  if (source) _activeAudioSources.emplace_back(source);
}

void SoundManagerComponent::UpdateList() {
  // Existing is used because Instance could create a service here; when it gives null, finished
  // sources are only stopped.
  SoundManager* manager = SoundManager::Existing();
  RecycleFinished(
      _activeAudioSources,
      [](const engine::Ref<engine::AudioSource>& r) { return !r || r->IsBeingDestroyed() || r->gameObject()->IsBeingDestroyed(); },
      [](const engine::Ref<engine::AudioSource>& r) { return !r->isPlaying(); },
      [manager](const engine::Ref<engine::AudioSource>& r) {
        if (manager) manager->PutPoolSound(r.Get());
        else r->Stop();
      });
}

}  // namespace game
