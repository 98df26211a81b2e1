/*
 * Synthesises the screens' sounds and the music as mono 16-bit clips. Make turns a clip name into
 * a list of notes and a total length, Render mixes the notes into samples, and RegisterAll hands
 * the results to the engine's clip store. Notes may overlap, since Render adds them up.
 */
#include "game/screens/ScreenSounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace game {

namespace {
constexpr int kRate = 22050;

struct Note {
  float start, length, frequency, volume;
};

// Sine notes with a soft attack and an exponential fade, plus a touch of the octave.
std::vector<std::int16_t> Render(const std::vector<Note>& notes, float seconds) {
  std::vector<float> mix(static_cast<size_t>(seconds * kRate), 0.0f);
  for (const Note& n : notes) {
    const size_t from = static_cast<size_t>(n.start * kRate);
    const size_t count = static_cast<size_t>(n.length * kRate);
    for (size_t i = 0; i < count && from + i < mix.size(); ++i) {
      float t = static_cast<float>(i) / kRate;
      // Rises to full over 5 ms, which avoids a click at the start, then decays; at the note's end
      // about 2 percent is left (e to the power -4).
      float env = std::min(1.0f, t / 0.005f) * std::exp(-4.0f * t / n.length);
      float phase = 2 * std::numbers::pi_v<float> * n.frequency * t;
      mix[from + i] += n.volume * env * (std::sin(phase) + 0.25f * std::sin(2 * phase));
    }
  }
  std::vector<std::int16_t> out(mix.size());
  // Overlapping notes can add up beyond 1, so the sum is clamped before scaling; 30000 stays
  // inside the 16-bit limit of 32767.
  for (size_t i = 0; i < mix.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::clamp(mix[i], -1.0f, 1.0f) * 30000.0f);
  return out;
}

// Equal temperament, doubling every 12 steps: 69 gives 440 Hz, 81 gives 880 Hz.
float Midi(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }
}  // namespace

std::shared_ptr<engine::AudioClip> ScreenSounds::Make(const std::string& name) {
  std::vector<Note> notes;
  float seconds = 0.2f;
  if (name == kClick) {
    notes = {{0, 0.06f, 1320, 0.5f}};
    seconds = 0.08f;
  } else if (name == kClose) {
    notes = {{0, 0.08f, 880, 0.4f}, {0.05f, 0.1f, 587, 0.4f}};
    seconds = 0.18f;
  } else if (name == kNewSkin) {
    const int arp[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) notes.push_back({i * 0.11f, 0.35f, Midi(arp[i]), 0.35f});
    seconds = 0.8f;
  } else if (name == kMusic) {
    // Eight bars of a I-vi-IV-V progression, one chord per bar, with a walking melody on top.
    const int roots[] = {60, 57, 53, 55, 60, 57, 53, 55};
    const int melody[] = {76, 74, 72, 74, 76, 76, 74, 72, 69, 71, 72, 74, 72, 71, 69, 67};
    const float bar = 1.2f;
    for (int b = 0; b < 8; ++b) {
      const bool minor = roots[b] == 57;
      // Root 60 gives 48, 52 and 55; root 57 takes the minor third and gives 45, 48 and 52.
      for (int k : {0, minor ? 3 : 4, 7}) notes.push_back({b * bar, bar, Midi(roots[b] + k - 12), 0.12f});
      // The bass enters 0.72 s into the 1.2 s bar and rings 0.12 s into the next; the last one is
      // cut at 9.6 s, where the clip ends.
      notes.push_back({b * bar + 0.6f * bar, 0.5f * bar, Midi(roots[b] - 24), 0.15f});
      notes.push_back({b * bar, 0.5f * bar, Midi(melody[2 * b]), 0.12f});
      notes.push_back({b * bar + 0.5f * bar, 0.5f * bar, Midi(melody[2 * b + 1]), 0.12f});
    }
    seconds = 8 * bar;
  } else {
    return nullptr;
  }
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->sampleRate = kRate;
  clip->channels = 1;
  clip->samples = Render(notes, seconds);
  return clip;
}

void ScreenSounds::RegisterAll() {
  for (const char* name : {kClick, kClose, kNewSkin, kMusic}) engine::AudioClips::Register(Make(name));
}

}  // namespace game
