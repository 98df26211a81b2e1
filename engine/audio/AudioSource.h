// A sound source on an object: a clip, looping or not, a volume, and a mute that silences it
// while it keeps playing (unmuted, it goes on where it is). It plays when told to (or on its
// first enable with playOnAwake), stops when disabled or destroyed, and reports whether it is
// still playing. One-shots overlap and are not tracked.
#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/audio/Audio.h"

namespace engine {

class AudioSource : public Component {
 public:
  ~AudioSource() override;
  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  bool playOnAwake = false;
  AudioChannel channel = AudioChannel::Effects;

  float volume() const { return volume_; }
  void SetVolume(float v);  // clamped to 0..1
  bool mute() const { return mute_; }
  void SetMute(bool m);

  // From the start, also when already playing. With no clip it logs and plays nothing.
  void Play();
  void Stop();
  void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1);
  bool isPlaying() const;
  float time() const;  // seconds into the clip

  // The volume the backend gets: the source's, the channel's and the master's, or 0 muted.
  float EffectiveVolume() const;
  void ApplyVolume();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  VoiceId voice_ = 0;
  float volume_ = 1;
  bool mute_ = false;
  bool awoken_ = false;
  bool warned_ = false;
};

}  // namespace engine
