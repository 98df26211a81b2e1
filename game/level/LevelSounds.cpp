#include "game/level/LevelSounds.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "engine/RunState.h"

namespace game {

namespace {

using engine::AudioClip;
using engine::Waveform;

// Two clips layered sample by sample (the shorter padded with silence), clamped.
std::shared_ptr<AudioClip> Mix(std::string name, const AudioClip& a, const AudioClip& b, float gainB) {
  auto out = std::make_shared<AudioClip>();
  out->name = std::move(name);
  out->sampleRate = a.sampleRate;
  out->channels = 1;
  size_t n = std::max(a.samples.size(), b.samples.size());
  out->samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    float s = (i < a.samples.size() ? a.samples[i] : 0) + gainB * (i < b.samples.size() ? b.samples[i] : 0);
    out->samples[i] = static_cast<std::int16_t>(std::clamp(s, -32767.0f, 32767.0f));
  }
  return out;
}

LevelSounds Make() {
  LevelSounds s;
  // A stretched band letting go: a falling noise whoosh over a short twang.
  for (int i = 0; i < 2; ++i) {
    auto whoosh = AudioClip::Chirp("", 1800.0f - 300.0f * i, 300, 0.35f, 0.35f, Waveform::Noise);
    auto twang = AudioClip::Chirp("", 220.0f + 40.0f * i, 110, 0.25f, 0.5f, Waveform::Triangle);
    s.launch.push_back(Mix("Launch" + std::to_string(i + 1), *twang, *whoosh, 0.6f));
  }
  // Stone knocks: a low thump with a crack on top.
  for (int i = 0; i < 3; ++i) {
    auto thump = AudioClip::Chirp("", 160.0f + 30.0f * i, 60, 0.18f, 0.7f, Waveform::Sine);
    auto crack = AudioClip::Chirp("", 3000.0f - 500.0f * i, 900, 0.08f, 0.4f, Waveform::Noise);
    s.hits.push_back(Mix("Hit" + std::to_string(i + 1), *thump, *crack, 0.7f));
  }
  // Rubble: longer noise with a rumble, longer still for the big bursts.
  for (int i = 0; i < 2; ++i) {
    auto rubble = AudioClip::Chirp("", 1200.0f - 200.0f * i, 200, 0.7f, 0.45f, Waveform::Noise);
    auto rumble = AudioClip::Chirp("", 90.0f, 40, 0.7f, 0.6f, Waveform::Sine);
    s.mediumBursts.push_back(Mix("BurstMedium" + std::to_string(i + 1), *rubble, *rumble, 0.8f));
    auto crash = AudioClip::Chirp("", 2000.0f - 300.0f * i, 120, 1.4f, 0.5f, Waveform::Noise);
    auto boom = AudioClip::Chirp("", 70.0f, 30, 1.4f, 0.8f, Waveform::Sine);
    s.bigBursts.push_back(Mix("BurstBig" + std::to_string(i + 1), *crash, *boom, 0.9f));
  }
  // A bright two-note ding.
  auto high = AudioClip::Chirp("", 1760, 1700, 0.16f, 0.35f, Waveform::Square);
  auto higher = AudioClip::Chirp("", 2637, 2600, 0.22f, 0.3f, Waveform::Sine);
  s.coin = Mix("Coin", *high, *higher, 0.8f);
  return s;
}

const LevelSounds& Made() {
  static std::once_flag once;
  static LevelSounds sounds;
  std::call_once(once, [] { sounds = Make(); });
  return sounds;
}

// Marks the run whose clip registry holds the sounds.
struct RegisteredInRun {
  RegisteredInRun() {
    const LevelSounds& s = Made();
    for (const ClipList* list : {&s.launch, &s.hits, &s.mediumBursts, &s.bigBursts})
      for (const auto& clip : *list) engine::AudioClips::Register(clip);
    engine::AudioClips::Register(s.coin);
  }
};

}  // namespace

const LevelSounds& GetLevelSounds() {
  if (engine::RunStates::Current()) engine::RunState<RegisteredInRun>();
  return Made();
}

}  // namespace game
