// The engine's audio service: the backend in use (the null one until the program opens the
// sound device), master, effects and music volumes, and the frame step that keeps the
// backend's time. Sources play on the effects channel or the music channel.
#pragma once
#include <memory>
#include <vector>

#include "engine/Event.h"
#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioSource;

enum class AudioChannel { Effects, Music };

class AudioSystem {
 public:
  AudioSystem();
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem& Get();
  static AudioSystem* Find();

  IAudioBackend& backend() { return *backend_; }
  // The null backend when it is the one in use (tests read its log), else null.
  NullAudioBackend* nullBackend() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }
  // Switches backends; what was playing stops.
  void UseBackend(std::unique_ptr<IAudioBackend> backend);
  // Opens the sound device through SDL_mixer; on failure keeps the null backend, logs a
  // warning and returns false.
  bool UseSdlMixer();

  float masterVolume() const { return master_; }
  void SetMasterVolume(float v);
  float ChannelVolume(AudioChannel c) const { return c == AudioChannel::Music ? music_ : effects_; }
  void SetChannelVolume(AudioChannel c, float v);
  void SetPaused(bool paused);

  void Register(AudioSource* source);
  void Unregister(AudioSource* source);

 private:
  void Reapply();
  std::unique_ptr<IAudioBackend> backend_;
  std::vector<AudioSource*> sources_;
  float master_ = 1, effects_ = 1, music_ = 1;
  ListenerToken system_ = 0;
};

}  // namespace engine
