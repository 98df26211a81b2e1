/*
 * Decodes WAV bytes into 16-bit clips, writes clips back as WAV, synthesizes them from waveforms,
 * and keeps a table of clips by name. Decoding walks the chunks first and converts samples only
 * after the format has passed its checks, so a failure gives null and a reason. Tone, Chirp and
 * Silence share one generator, Synth. A lookup by name tries the table, then a WAV in the search
 * folder, and registers what it loads; one mutex guards the table, the folder and the reported
 * names.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/Log.h"
#include "engine/RunState.h"

namespace engine {

namespace {
constexpr double kPiD = 3.14159265358979323846;

// Reads four little-endian bytes with no bounds check, so callers must make sure at + 3 is inside
// b. The step through unsigned char matters where char is signed: byte 0xFF would otherwise widen
// to 0xFFFFFFFF and overwrite the higher bytes.
std::uint32_t U32(std::string_view b, size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
std::int16_t ToSample(double v) {
  // Clamping keeps the result within -32767..32767, so loud input flattens instead of wrapping;
  // 0.5 becomes 16384. NaN passes through clamp, which is why FromWav replaces non-finite samples
  // before calling.
  v = std::clamp(v, -1.0, 1.0);
  return static_cast<std::int16_t>(std::lround(v * 32767.0));
}

std::shared_ptr<AudioClip> Fail(std::string* error, const std::string& name, const std::string& why) {
  if (error) *error = "audio clip \"" + name + "\": " + why;
  return nullptr;
}

double Wave(Waveform w, double phase, std::uint32_t& noise) {
  // Phase is counted in cycles and only its fraction matters: 2.25 gives p = 0.25, which is 1 for
  // a sine and 0 for a triangle.
  double p = phase - std::floor(phase);
  switch (w) {
    case Waveform::Sine: return std::sin(2 * kPiD * p);
    case Waveform::Square: return p < 0.5 ? 1.0 : -1.0;
    case Waveform::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Waveform::Saw: return 2 * p - 1;
    case Waveform::Noise:
      noise = noise * 1664525u + 1013904223u;  // the same noise every time
      // The top 24 bits divided by 2^23 span 0 to just under 2; subtracting 1 centres them on 0.
      return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
  return 0;
}

std::shared_ptr<AudioClip> Synth(std::string name, float fromHz, float toHz, float seconds, float amplitude, Waveform w,
                                 int rate, bool decay) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = rate > 0 ? rate : 44100;
  clip->channels = 1;
  const size_t frames = seconds > 0 ? static_cast<size_t>(std::lround(seconds * static_cast<float>(clip->sampleRate))) : 0;
  clip->samples.resize(frames);
  // Five milliseconds of fade, 220.5 frames at 44100 Hz, but at most half the clip so that the two
  // ramps do not overlap.
  const double fade = std::min(0.005 * clip->sampleRate, frames / 2.0);
  double phase = 0;
  std::uint32_t noise = 12345;
  for (size_t i = 0; i < frames; ++i) {
    double t = frames > 1 ? static_cast<double>(i) / static_cast<double>(frames - 1) : 0;
    double hz = fromHz + (toHz - fromHz) * t;
    double env = 1;
    // The lowest of the two ramps and 1 wins, so the first and last frames are 0 and a one-frame
    // clip is silent.
    if (fade > 0) env = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(frames - 1 - i) / fade});
    if (decay) env *= std::exp(-4.0 * t);
    clip->samples[i] = ToSample(Wave(w, phase, noise) * amplitude * env);
    // Adding up phase step by step keeps the wave continuous while hz changes; hz times elapsed
    // time would bend the pitch of a slide.
    phase += hz / clip->sampleRate;
  }
  return clip;
}

struct ClipRun {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<AudioClip>> clips;
  std::set<std::string> reported;
  std::filesystem::path folder;
};
// The run's clips, folder and reported names.
ClipRun& Clips() { return RunState<ClipRun>(); }
}  // namespace

// The bytes are only viewed while parsing and the clip gets its own samples, so b need not outlive
// the call. name is moved only after the last check, because Fail still needs it for the message.
std::shared_ptr<AudioClip> AudioClip::FromWav(std::string_view b, std::string name, std::string* error) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return Fail(error, name, "not a WAV file");
  std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  std::uint32_t rate = 0;
  bool haveFmt = false;
  std::string_view data;
  bool haveData = false;
  size_t at = 12;
  // A tail of fewer than 8 bytes cannot hold a chunk header and is ignored. Format and data may
  // come in either order, since decoding waits for the loop to end; a repeated one replaces the
  // earlier.
  while (at + 8 <= b.size()) {
    std::string_view id = b.substr(at, 4);
    std::uint32_t size = U32(b, at + 4);
    size_t body = at + 8;
    // Comparing with what is left, instead of adding body + size, cannot overflow; the loop
    // condition keeps body within b.
    if (size > b.size() - body) return Fail(error, name, "the \"" + std::string(id) + "\" chunk runs past the end of the file");
    if (id == "fmt ") {
      if (size < 16) return Fail(error, name, "the format chunk is too short");
      format = U16(b, body);
      channels = U16(b, body + 2);
      rate = U32(b, body + 4);
      blockAlign = U16(b, body + 12);
      bits = U16(b, body + 14);
      if (format == 0xFFFE && size >= 26) format = U16(b, body + 24);  // the extensible form's sub-format
      haveFmt = true;
    } else if (id == "data") {
      data = b.substr(body, size);
      haveData = true;
    }
    // An odd-sized chunk is followed by a pad byte: a body at 44 with size 5 puts the next header
    // at 50.
    at = body + size + (size & 1);
  }
  if (!haveFmt) return Fail(error, name, "no format chunk");
  if (!haveData) return Fail(error, name, "no data chunk");
  if (channels < 1 || channels > 8) return Fail(error, name, "unsupported channel count " + std::to_string(channels));
  if (rate < 1000 || rate > 384000) return Fail(error, name, "unsupported sample rate " + std::to_string(rate));
  const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool flt = format == 3 && bits == 32;
  if (!pcm && !flt) return Fail(error, name, "unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits) + " bits");
  const size_t bytes = bits / 8;
  // 16-bit stereo must say 4 here. The loop below steps by sample size alone, so frames with
  // padding would be read out of place.
  if (blockAlign != bytes * channels) return Fail(error, name, "the block size does not match the format");
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = static_cast<int>(rate);
  clip->channels = channels;
  // Ten bytes of 16-bit stereo give 10 / 2 / 2 * 2 = 4 samples; the last two bytes are dropped.
  const size_t count = data.size() / bytes / channels * channels;  // whole frames only
  clip->samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    size_t p = i * bytes;
    std::int16_t s = 0;
    if (flt) {
      std::uint32_t raw = U32(data, p);
      float f;
      std::memcpy(&f, &raw, sizeof f);
      s = ToSample(std::isfinite(f) ? f : 0.0f);
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes
      // 32512.
      s = static_cast<std::int16_t>((static_cast<int>(static_cast<unsigned char>(data[p])) - 128) * 256);
    } else {
      // The top two bytes of a little-endian sample are its 16 most significant bits.
      s = static_cast<std::int16_t>(U16(data, p + bytes - 2));
    }
    clip->samples[i] = s;
  }
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, path.stem().string(), "cannot open " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return FromWav(s.str(), path.stem().string(), error);
}

std::string AudioClip::ToWav() const {
  std::string out;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out += "RIFF";
  // 36 covers "WAVE" (4), the format chunk (24) and the data header (8), so 100 mono samples, 200
  // bytes, give 236.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(channels));
  Put32(out, static_cast<std::uint32_t>(sampleRate));
  Put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
  Put16(out, static_cast<std::uint16_t>(channels * 2));
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
  return out;
}

bool AudioClip::SaveWav(const std::filesystem::path& path, std::string* error) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string bytes = ToWav();
  // A file that did not open leaves the stream failed, so this one test catches that too.
  if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float frequency, float seconds, float amplitude, Waveform w,
                                           int sampleRate) {
  return Synth(std::move(name), frequency, frequency, seconds, amplitude, w, sampleRate, false);
}

std::shared_ptr<AudioClip> AudioClip::Chirp(std::string name, float fromHz, float toHz, float seconds, float amplitude,
                                            Waveform w, int sampleRate) {
  return Synth(std::move(name), fromHz, toHz, seconds, amplitude, w, sampleRate, true);
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string name, float seconds, int sampleRate) {
  return Synth(std::move(name), 0, 0, seconds, 0, Waveform::Sine, sampleRate, false);
}

void AudioClips::Register(std::shared_ptr<AudioClip> clip) {
  if (!clip) return;
  ClipRun& r = Clips();
  std::lock_guard lock(r.mutex);
  r.clips[clip->name] = std::move(clip);
}

std::shared_ptr<AudioClip> AudioClips::Find(const std::string& name) {
  ClipRun& r = Clips();
  std::filesystem::path folder;
  {
    // Released before loading because Register takes the same non-recursive mutex, and so that a
    // disk read does not hold up other threads.
    std::lock_guard lock(r.mutex);
    if (auto it = r.clips.find(name); it != r.clips.end()) return it->second;
    folder = r.folder;
  }
  std::string error = "audio clip \"" + name + "\": not registered";
  // Names with a slash or ".." skip the disk. When loading fails, LoadWav's reason replaces the
  // "not registered" text.
  if (!folder.empty() && !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos) {
    if (auto clip = AudioClip::LoadWav(folder / (name + ".wav"), &error)) {
      Register(clip);
      return clip;
    }
  }
  bool first;
  {
    std::lock_guard lock(r.mutex);
    // Misses are not cached: a later Find tries the file again, and only the logging is
    // suppressed.
    first = r.reported.insert(name).second;
  }
  if (first) Log::Error(error + "; it plays as nothing");
  return nullptr;
}

void AudioClips::SetSearchFolder(std::filesystem::path folder) {
  ClipRun& r = Clips();
  std::lock_guard lock(r.mutex);
  r.folder = std::move(folder);
}

void AudioClips::Clear() {
  ClipRun& r = Clips();
  std::lock_guard lock(r.mutex);
  // The folder goes too, so it has to be set again before files are searched.
  r.clips.clear();
  r.reported.clear();
  r.folder.clear();
}

}  // namespace engine
