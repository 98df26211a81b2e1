/*
 * Plays clips through SDL_mixer, converting a clip to the device's format on first use and caching
 * the result. Open must succeed before Play can return anything but 0. Play starts a mixer channel
 * and records in owner which voice has it; later calls go from voice id to channel and check that
 * record, because channels are reused. Update has to run regularly to drop finished voices and
 * conversions no longer needed.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <map>
#include <vector>

#include "engine/Log.h"
#include "engine/audio/AudioBackend.h"

namespace engine {

namespace {
using Clock = std::chrono::steady_clock;

// A clip converted to the device's format, kept while a voice may still read it.
struct Converted {
  // The cache is keyed by address; holding the clip keeps that address from being reused by
  // another clip.
  std::shared_ptr<const AudioClip> clip;
  std::vector<Uint8> bytes;
  Mix_Chunk chunk{};
};
}  // namespace

struct SdlMixerAudioBackend::Impl {
  bool open = false;
  bool initedSubsystem = false;
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  std::map<const AudioClip*, std::unique_ptr<Converted>> converted;
  struct Voice {
    int channel = -1;
    const AudioClip* clip = nullptr;
    Clock::time_point started;
    bool loop = false;
  };
  std::map<VoiceId, Voice> voices;
  std::vector<VoiceId> owner;  // the voice each mixer channel plays
  VoiceId next = 0;

  Converted* Convert(const std::shared_ptr<const AudioClip>& clip) {
    // A clip whose samples change after its first play keeps its old sound until this entry is
    // dropped.
    if (auto it = converted.find(clip.get()); it != converted.end()) return it->second.get();
    auto c = std::make_unique<Converted>();
    c->clip = clip;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->sampleRate, format,
                          static_cast<Uint8>(channels), frequency) < 0) {
      Log::Error(std::string("audio: cannot convert clip \"") + clip->name + "\": " + SDL_GetError());
      return nullptr;
    }
    const size_t len = clip->samples.size() * sizeof(std::int16_t);
    cvt.len = static_cast<int>(len);
    // SDL converts in place, so the buffer must hold the largest size on the way. One second of
    // 16-bit mono at 22050 Hz is 44100 bytes; as stereo at 44100 Hz it is 176400.
    c->bytes.resize(len * static_cast<size_t>(std::max(1, cvt.len_mult)));
    if (len) std::memcpy(c->bytes.data(), clip->samples.data(), len);
    cvt.buf = c->bytes.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
      Log::Error(std::string("audio: cannot convert clip \"") + clip->name + "\": " + SDL_GetError());
      return nullptr;
    }
    // len_cvt is filled in only when a conversion ran. abuf is taken after this last resize, so
    // the pointer stays valid.
    c->bytes.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    // 0 tells SDL_mixer that it does not own the buffer and must not free it.
    c->chunk.allocated = 0;
    c->chunk.abuf = c->bytes.data();
    c->chunk.alen = static_cast<Uint32>(c->bytes.size());
    c->chunk.volume = MIX_MAX_VOLUME;
    Converted* raw = c.get();
    converted.emplace(clip.get(), std::move(c));
    return raw;
  }

  // A voice whose channel has gone to a newer sound fails the owner test, even though Mix_Playing
  // says yes for that channel. Paused channels count as playing.
  bool Playing(VoiceId id, const Voice& v) const {
    return v.channel >= 0 && static_cast<size_t>(v.channel) < owner.size() && owner[static_cast<size_t>(v.channel)] == id &&
           Mix_Playing(v.channel) != 0;
  }
};

SdlMixerAudioBackend::SdlMixerAudioBackend() : impl_(std::make_unique<Impl>()) {}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
  if (impl_->open) {
    // The mixer reads the converted buffers from the audio thread, so playback stops and the
    // device closes before they are freed. The subsystem is shut down only if Open started it.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
  }
  impl_->converted.clear();
  if (impl_->initedSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerAudioBackend::Open(std::string* error) {
  if (impl_->open) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (error) *error = std::string("SDL audio: ") + SDL_GetError();
      return false;
    }
    impl_->initedSubsystem = true;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (error) *error = std::string("SDL_mixer: ") + Mix_GetError();
    return false;
  }
  // The device may differ from what was asked for, and Convert needs the real values.
  Mix_QuerySpec(&impl_->frequency, &impl_->format, &impl_->channels);
  impl_->owner.assign(static_cast<size_t>(Mix_AllocateChannels(32)), 0);
  impl_->open = true;
  return true;
}

VoiceId SdlMixerAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) {
  if (!impl_->open || !clip || clip->samples.empty()) return 0;
  Converted* c = impl_->Convert(clip);
  if (!c) return 0;
  int channel = Mix_PlayChannel(-1, &c->chunk, loop ? -1 : 0);
  if (channel < 0) {
    // Every channel busy: make room for more sounds at once.
    int more = Mix_AllocateChannels(static_cast<int>(impl_->owner.size()) * 2);
    // owner is indexed by channel, so it must grow with the channel count, for example from 32 to
    // 64.
    impl_->owner.resize(static_cast<size_t>(more), 0);
    channel = Mix_PlayChannel(-1, &c->chunk, loop ? -1 : 0);
    if (channel < 0) return 0;
  }
  // A channel keeps the volume of its previous sound, so it is set for every play; 0.5 becomes 64
  // of 128.
  Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  VoiceId id = ++impl_->next;
  impl_->owner[static_cast<size_t>(channel)] = id;
  impl_->voices[id] = Impl::Voice{channel, clip.get(), Clock::now(), loop};
  return id;
}

void SdlMixerAudioBackend::Stop(VoiceId voice) {
  auto it = impl_->voices.find(voice);
  if (it == impl_->voices.end()) return;
  if (impl_->Playing(voice, it->second)) Mix_HaltChannel(it->second.channel);
  impl_->voices.erase(it);
}

void SdlMixerAudioBackend::SetVolume(VoiceId voice, float volume) {
  auto it = impl_->voices.find(voice);
  if (it != impl_->voices.end() && impl_->Playing(voice, it->second))
    Mix_Volume(it->second.channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool SdlMixerAudioBackend::IsPlaying(VoiceId voice) const {
  auto it = impl_->voices.find(voice);
  return it != impl_->voices.end() && impl_->Playing(voice, it->second);
}

double SdlMixerAudioBackend::Position(VoiceId voice) const {
  auto it = impl_->voices.find(voice);
  if (it == impl_->voices.end()) return 0;
  double s = std::chrono::duration<double>(Clock::now() - it->second.started).count();
  auto c = impl_->converted.find(it->second.clip);
  double length = c != impl_->converted.end() ? c->second->clip->length() : 0;
  if (length <= 0) return 0;
  // With s = 5 and a 2-second clip, a loop is at 1 and a single play stays at 2.
  return it->second.loop ? std::fmod(s, length) : std::min(s, length);
}

void SdlMixerAudioBackend::SetPaused(bool paused) {
  if (!impl_->open) return;
  if (paused) Mix_Pause(-1);
  else Mix_Resume(-1);
}

void SdlMixerAudioBackend::Update(double) {
  // Forget finished voices, and converted clips that nothing holds or plays any more.
  for (auto it = impl_->voices.begin(); it != impl_->voices.end();)
    it = impl_->Playing(it->first, it->second) ? std::next(it) : impl_->voices.erase(it);
  // Runs after finished voices are gone, because those left decide which conversions must stay.
  for (auto it = impl_->converted.begin(); it != impl_->converted.end();) {
    // The cache itself holds one reference; a second means the clip may be played again, so its
    // conversion is worth keeping.
    bool used = it->second->clip.use_count() > 1;
    for (auto& [id, v] : impl_->voices) used = used || v.clip == it->first;
    it = used ? std::next(it) : impl_->converted.erase(it);
  }
}

}  // namespace engine
