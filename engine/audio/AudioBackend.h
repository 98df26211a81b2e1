// Where sound goes. The SDL_mixer backend plays through the sound device; the null backend
// plays nothing but keeps time like one, its voices advancing with real (unscaled) time and
// ending when their clip does, so tests see sounds start and finish.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

using VoiceId = std::uint64_t;

class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;
  virtual const char* Name() const = 0;
  // Starts a clip from its beginning; 0 when it cannot play.
  virtual VoiceId Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual bool IsPlaying(VoiceId voice) const = 0;
  virtual double Position(VoiceId voice) const = 0;  // seconds into the clip
  virtual void SetPaused(bool paused) = 0;
  // Once a frame with the real time that passed.
  virtual void Update(double unscaledDelta) = 0;
};

class NullAudioBackend : public IAudioBackend {
 public:
  struct Played {
    std::string clip;
    bool loop = false;
    float volume = 1;
  };
  const char* Name() const override { return "null"; }
  VoiceId Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsPlaying(VoiceId voice) const override;
  double Position(VoiceId voice) const override;
  void SetPaused(bool paused) override { paused_ = paused; }
  void Update(double unscaledDelta) override;

  float Volume(VoiceId voice) const;
  size_t PlayingCount() const;
  const std::vector<Played>& Log() const { return log_; }  // every clip started, in order

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    float volume = 1;
    double position = 0;
  };
  std::map<VoiceId, Voice> voices_;
  std::vector<Played> log_;
  VoiceId next_ = 0;
  bool paused_ = false;
};

// Opens the default sound device through SDL_mixer; Open() says whether it could.
class SdlMixerAudioBackend : public IAudioBackend {
 public:
  SdlMixerAudioBackend();
  ~SdlMixerAudioBackend() override;
  SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
  SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

  bool Open(std::string* error);
  const char* Name() const override { return "sdl-mixer"; }
  VoiceId Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsPlaying(VoiceId voice) const override;
  double Position(VoiceId voice) const override;
  void SetPaused(bool paused) override;
  void Update(double unscaledDelta) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
