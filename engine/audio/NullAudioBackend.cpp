/*
 * Simulates playback with a table of voices: a voice is playing as long as it is in the table, and
 * Update moves positions forward and removes what has ended. Pausing only freezes Update, so
 * paused voices still count as playing.
 */
#include <cmath>

#include "engine/audio/AudioBackend.h"

namespace engine {

VoiceId NullAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) {
  if (!clip) return 0;
  // Counting up from 1 keeps 0 free for failure, and a stale id does not match a newer voice.
  VoiceId id = ++next_;
  voices_[id] = Voice{clip, loop, volume, 0};
  log_.push_back({clip->name, loop, volume});
  return id;
}

void NullAudioBackend::Stop(VoiceId voice) { voices_.erase(voice); }

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const { return voices_.count(voice) != 0; }

double NullAudioBackend::Position(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0 : it->second.position;
}

float NullAudioBackend::Volume(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0 : it->second.volume;
}

size_t NullAudioBackend::PlayingCount() const { return voices_.size(); }

void NullAudioBackend::Update(double dt) {
  if (paused_ || dt <= 0) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    const double length = v.clip->length();
    v.position += dt;
    if (v.position >= length) {
      // A looping clip without length is dropped too, since fmod by 0 gives NaN.
      if (!v.loop || length <= 0) {
        it = voices_.erase(it);
        continue;
      }
      // With length 2, 1.9 plus 0.3 wraps to 0.2, keeping the overshoot.
      v.position = std::fmod(v.position, length);
    }
    ++it;
  }
}

}  // namespace engine
