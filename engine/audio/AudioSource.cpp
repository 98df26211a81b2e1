/*
 * Drives one tracked voice in the audio backend: playing replaces it, and stopping, disabling or
 * destroying ends it. The voice id, 0 when there is none, can outlast the sound, so whether it
 * still plays is asked of the backend. Cleanup and queries look the audio system up with Find and
 * cope with null, while playing uses Get.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

void AudioSource::OnCreate() { AudioSystem::Get().Register(this); }

void AudioSource::OnEnable() {
  if (!awoken_) {
    awoken_ = true;
    if (playOnAwake) Play();
  }
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

// Also for a source that never woke (its object was never active) but was played.
AudioSource::~AudioSource() {
  Stop();
  if (AudioSystem* a = AudioSystem::Find()) a->Unregister(this);
}

void AudioSource::SetVolume(float v) {
  // NaN would pass through clamp, so it is turned into silence first.
  volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  ApplyVolume();
}

void AudioSource::SetMute(bool m) {
  mute_ = m;
  ApplyVolume();
}

float AudioSource::EffectiveVolume() const {
  if (mute_) return 0;
  AudioSystem* a = AudioSystem::Find();
  if (!a) return volume_;
  // Volume 0.5 on a channel at 0.8 with the master at 0.5 gives 0.2.
  return volume_ * a->ChannelVolume(channel) * a->masterVolume();
}

void AudioSource::ApplyVolume() {
  if (voice_ == 0) return;
  if (AudioSystem* a = AudioSystem::Find()) a->backend().SetVolume(voice_, EffectiveVolume());
}

void AudioSource::Play() {
  AudioSystem& audio = AudioSystem::Get();
  audio.Register(this);
  // Without this the old voice would play on with its id lost. It comes before the clip test, so
  // Play with no clip still ends the previous sound.
  Stop();
  if (!clip) {
    if (!warned_) Log::Warning("audio: source on \"" + gameObject()->name + "\" has no clip to play");
    warned_ = true;
    return;
  }
  voice_ = audio.backend().Play(clip, loop, EffectiveVolume());
}

void AudioSource::Stop() {
  if (voice_ == 0) return;
  if (AudioSystem* a = AudioSystem::Find()) a->backend().Stop(voice_);
  voice_ = 0;
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("audio: a one-shot on \"" + gameObject()->name + "\" has no clip");
    return;
  }
  // The id is dropped, so Stop and later volume or mute changes do not reach this sound.
  AudioSystem::Get().backend().Play(oneShot, false, EffectiveVolume() * std::clamp(volumeScale, 0.0f, 1.0f));
}

bool AudioSource::isPlaying() const {
  AudioSystem* a = AudioSystem::Find();
  return voice_ != 0 && a && a->backend().IsPlaying(voice_);
}

float AudioSource::time() const {
  AudioSystem* a = AudioSystem::Find();
  return voice_ != 0 && a ? static_cast<float>(a->backend().Position(voice_)) : 0.0f;
}

}  // namespace engine
