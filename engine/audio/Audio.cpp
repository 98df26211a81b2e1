/*
 * Holds the current audio backend, advances it each frame with unscaled time, and passes volume
 * changes on to the registered sources. A null backend fills in when there is no real one, so
 * backend_ can be used without a check. Sources are kept as plain pointers, so each must
 * unregister before it is destroyed.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/AudioSource.h"

namespace engine {

AudioSystem::AudioSystem() : backend_(std::make_unique<NullAudioBackend>()) {
  system_ = Engine::Current().AddSystem(SystemPhase::FrameStart, [this] {
    backend_->Update(Engine::Current().time().unscaledDeltaTime);
  });
}

AudioSystem::~AudioSystem() {
  // The engine may already be gone at shutdown, and then there is no step to remove.
  if (Engine* e = Engine::CurrentOrNull()) e->RemoveSystem(SystemPhase::FrameStart, system_);
}

AudioSystem& AudioSystem::Get() { return Engine::Current().Service<AudioSystem>(); }

AudioSystem* AudioSystem::Find() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindService<AudioSystem>() : nullptr;
}

void AudioSystem::UseBackend(std::unique_ptr<IAudioBackend> backend) {
  if (!backend) backend = std::make_unique<NullAudioBackend>();
  // Sources stop while the old backend still exists; the next line destroys it.
  for (AudioSource* s : sources_) s->Stop();
  backend_ = std::move(backend);
}

bool AudioSystem::UseSdlMixer() {
  auto sdl = std::make_unique<SdlMixerAudioBackend>();
  std::string error;
  // Opened before the switch, so a failure leaves the current backend and its sounds alone.
  if (!sdl->Open(&error)) {
    Log::Warning("audio: no sound device (" + error + "); playing silently");
    return false;
  }
  UseBackend(std::move(sdl));
  return true;
}

void AudioSystem::SetMasterVolume(float v) {
  master_ = std::clamp(v, 0.0f, 1.0f);
  Reapply();
}

void AudioSystem::SetChannelVolume(AudioChannel c, float v) {
  (c == AudioChannel::Music ? music_ : effects_) = std::clamp(v, 0.0f, 1.0f);
  Reapply();
}

void AudioSystem::SetPaused(bool paused) { backend_->SetPaused(paused); }

void AudioSystem::Register(AudioSource* source) {
  // Registering twice keeps one entry.
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void AudioSystem::Reapply() {
  for (AudioSource* s : sources_) s->ApplyVolume();
}

}  // namespace engine
