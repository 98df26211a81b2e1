// A sound in memory: 16-bit PCM samples, interleaved by channel. Clips come from WAV data
// (read here, with every length checked) or are made by code (tones, noise bursts), so no
// sound file has to be fetched from anywhere.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

class AudioClip {
 public:
  std::string name;
  int sampleRate = 44100;
  int channels = 1;
  std::vector<std::int16_t> samples;  // frames x channels

  size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  double length() const { return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0; }

  // Null with the reason in error for anything that is not a PCM (8, 16, 24 or 32-bit) or
  // float WAV with whole, in-bounds chunks.
  static std::shared_ptr<AudioClip> FromWav(std::string_view bytes, std::string name, std::string* error);
  static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path, std::string* error);
  std::string ToWav() const;
  bool SaveWav(const std::filesystem::path& path, std::string* error) const;

  // A tone with a short fade in and out (no clicks), mono.
  static std::shared_ptr<AudioClip> Tone(std::string name, float frequency, float seconds, float amplitude = 0.5f,
                                         Waveform wave = Waveform::Sine, int sampleRate = 44100);
  // A tone that slides from one frequency to another and decays: clicks, coins, hits.
  static std::shared_ptr<AudioClip> Chirp(std::string name, float fromHz, float toHz, float seconds,
                                          float amplitude = 0.5f, Waveform wave = Waveform::Sine, int sampleRate = 44100);
  static std::shared_ptr<AudioClip> Silence(std::string name, float seconds, int sampleRate = 44100);
};

// Clips by name, for scene data that names its sounds. A name that is neither registered nor
// found as a WAV in the search folder is logged once and plays as nothing.
class AudioClips {
 public:
  static void Register(std::shared_ptr<AudioClip> clip);
  static std::shared_ptr<AudioClip> Find(const std::string& name);
  static void SetSearchFolder(std::filesystem::path folder);  // "<folder>/<name>.wav"
  static void Clear();
};

}  // namespace engine
