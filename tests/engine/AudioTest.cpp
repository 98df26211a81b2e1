/*
 * Checks clips, sources and the audio system against a backend that records voices instead of
 * needing a sound device. Clips are generated as tones or built as WAV bytes in memory, then
 * handed to sources on fresh game objects; stepping the engine moves playback on, and the
 * backend's log, volumes and playing count show what reached it. The backend, channel volumes and
 * clip registry are reached through global access points, so a test that swaps the backend or
 * fills the registry puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestEngine.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {
 protected:
  // Puts the source on an active object of its own. A null clip is allowed, which the missing-clip
  // test relies on; the object's name is what the warning then quotes.
  AudioSource* Source(std::shared_ptr<AudioClip> c, const char* name = "sound") {
    auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
    s->clip = std::move(c);
    return s;
  }
  // Dereferences without a check, so call it only while the null backend is installed, not after a
  // successful UseSdlMixer().
  NullAudioBackend& null() { return *AudioSystem::Get().nullBackend(); }
  TestEngine engine;
};

// WAV fields are little-endian, so the low byte goes first: 8000 is 0x1F40 and becomes 40 1F.
std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(unsigned v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
          static_cast<char>((v >> 24) & 0xFF)};
}
// Builds a minimal WAV with a 16-byte format chunk followed by one data chunk. Nothing is
// validated, so callers can produce headers the reader must refuse. Two 8-bit channels give an
// align of 2 * 8 / 8 = 2 bytes per frame and a byte rate of 8000 * 2 = 16000.
std::string Wav(int format, int channels, int bits, const std::string& data, unsigned rate = 8000) {
  int align = channels * bits / 8;
  std::string fmt = Le16(format) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
  std::string body = "WAVEfmt " + Le32(16) + fmt + "data" + Le32(static_cast<unsigned>(data.size())) + data;
  // The RIFF size leaves out the tag and the size field itself. With 8 data bytes the body is 44
  // bytes and the whole file 52.
  return "RIFF" + Le32(static_cast<unsigned>(body.size())) + body;
}

}  // namespace

TEST_F(AudioTest, WavRoundTripsAndReadsEightBitAndFloat) {
  auto tone = AudioClip::Tone("beep", 440, 0.25f, 0.5f);
  // 0.25 s at 44100 frames per second is 11025 frames.
  EXPECT_EQ(tone->frameCount(), 11025u);
  EXPECT_NEAR(tone->length(), 0.25, 1e-6);
  std::string error;
  auto back = AudioClip::FromWav(tone->ToWav(), "beep", &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->samples, tone->samples);
  EXPECT_EQ(back->sampleRate, 44100);

  // Eight-bit WAV samples are unsigned with silence at 0x80, so 0x80 becomes 0, 0xff becomes 127 *
  // 256 and 0x00 becomes -32768. The explicit length of 4 keeps the zero byte from ending the
  // string early.
  auto eight = AudioClip::FromWav(Wav(1, 2, 8, std::string("\x80\xff\x00\x80", 4)), "u8", &error);
  ASSERT_TRUE(eight) << error;
  EXPECT_EQ(eight->channels, 2);
  EXPECT_EQ(eight->samples, (std::vector<std::int16_t>{0, 127 * 256, -32768, 0}));

  float f[2] = {0.5f, -1.0f};
  auto flt = AudioClip::FromWav(Wav(3, 1, 32, std::string(reinterpret_cast<char*>(f), 8)), "f32", &error);
  ASSERT_TRUE(flt) << error;
  // Floats scale by 32767, not 32768: 0.5 gives 16383.5, rounded to 16384, and -1 gives -32767.
  EXPECT_EQ(flt->samples, (std::vector<std::int16_t>{16384, -32767}));

  // The process id keeps test runs going on at the same time from sharing a file.
  auto path = std::filesystem::temp_directory_path() / ("vk_audio_" + std::to_string(::getpid()) + ".wav");
  ASSERT_TRUE(tone->SaveWav(path, &error)) << error;
  auto loaded = AudioClip::LoadWav(path, &error);
  // Removed before the assertion, which would otherwise return early and leave the file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->name, path.stem().string());
  EXPECT_EQ(loaded->samples.size(), tone->samples.size());
}

TEST_F(AudioTest, BrokenWavDataIsRefusedWithAReason) {
  std::string good = Wav(1, 1, 16, std::string(8, '\0'));
  std::string longData = good;
  // In this 52-byte file the size field of the data chunk starts at 52 - 12 = 40. Changing its low
  // byte turns the size from 8 into 127.
  longData[good.size() - 9 - 3] = '\x7f';  // the data chunk claims far more than the file holds
  struct Case {
    std::string bytes;
    const char* why;
  };
  // Each entry pairs broken bytes with a fragment of the expected reason. Cutting at 30 bytes ends
  // inside the format chunk, which spans bytes 20 to 35. Literals with zero bytes in the middle
  // carry an explicit length so they aren't cut short.
  const Case cases[] = {
      {"", "not a WAV file"},
      {std::string("RIFF\x10\0\0\0WAVX", 12), "not a WAV file"},
      {good.substr(0, 30), "runs past the end"},
      {longData, "runs past the end"},
      {Wav(2, 1, 16, "\0\0"), "unsupported sample format"},
      {Wav(1, 0, 16, "\0\0"), "unsupported channel count"},
      {Wav(1, 1, 16, "\0\0", 10), "unsupported sample rate"},
      {std::string("RIFF\x04\0\0\0WAVE", 12), "no format chunk"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(AudioClip::FromWav(c.bytes, "bad", &error), nullptr) << c.why;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(AudioClip::LoadWav("/nonexistent/x.wav", &error), nullptr);
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST_F(AudioTest, SourcesPlayWhenToldAndEndWithRealTime) {
  AudioSource* s = Source(AudioClip::Tone("hit", 300, 0.5f));
  engine.StepFrames(3);
  EXPECT_FALSE(s->isPlaying());  // nothing plays on creation
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  Time::SetTimeScale(0);  // a paused game still hears its sounds end
  // 15 frames of 1/60 s make 0.25 s, half of the clip. The 16 that follow bring it to 31/60 s,
  // just past its 0.5 s end.
  engine.StepFrames(15, 1.0 / 60);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.25f, 1e-3);
  engine.StepFrames(16, 1.0 / 60);
  EXPECT_FALSE(s->isPlaying());
  Time::SetTimeScale(1);
  ASSERT_EQ(null().Log().size(), 1u);
  EXPECT_EQ(null().Log()[0].clip, "hit");

  s->loop = true;
  s->Play();
  // Long enough to run past the end of the half-second clip several times, so only looping can
  // keep it playing.
  engine.StepFrames(120);
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(null().PlayingCount(), 0u);
}

TEST_F(AudioTest, MuteSilencesButKeepsPlaying) {
  AudioSource* s = Source(AudioClip::Tone("music", 200, 10));
  s->channel = AudioChannel::Music;
  s->SetVolume(0.5f);
  s->Play();
  // The first voice started on this test's fresh backend has id 1.
  VoiceId voice = 1;
  EXPECT_FLOAT_EQ(null().Volume(voice), 0.5f);
  s->SetMute(true);
  engine.StepFrames(60);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(null().Volume(voice), 0);
  s->SetMute(false);
  EXPECT_FLOAT_EQ(null().Volume(voice), 0.5f);
  EXPECT_NEAR(s->time(), 1.0f, 1e-3);  // it went on while muted

  AudioSystem::Get().SetChannelVolume(AudioChannel::Effects, 0);  // effects only
  EXPECT_FLOAT_EQ(null().Volume(voice), 0.5f);
  AudioSystem::Get().SetChannelVolume(AudioChannel::Music, 0.5f);
  AudioSystem::Get().SetMasterVolume(0.5f);
  // The source, channel and master volumes multiply: 0.5 * 0.5 * 0.5 = 0.125.
  EXPECT_FLOAT_EQ(null().Volume(voice), 0.125f);
}

TEST_F(AudioTest, PlayOnAwakeDisableAndDestroyStopTheSound) {
  GameObject* go = GameObject::Create("ambience");
  // Inactive before the component is added, so the clip and playOnAwake are set by the time the
  // first enable happens.
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->clip = AudioClip::Tone("wind", 100, 5);
  s->playOnAwake = true;
  EXPECT_FALSE(s->isPlaying());
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  go->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  go->SetActive(true);
  EXPECT_FALSE(s->isPlaying());  // only on the first enable
  s->Play();
  Destroy(go);
  // Destroy() is deferred, so a step is needed before the object goes and its voice stops.
  engine.Step();
  EXPECT_EQ(null().PlayingCount(), 0u);

  // A source played on an object that never became active goes cleanly too.
  GameObject* idle = GameObject::Create("idle");
  idle->SetActive(false);
  auto* quiet = idle->AddComponent<AudioSource>();
  quiet->clip = AudioClip::Tone("t", 100, 5);
  quiet->Play();
  DestroyImmediate(idle);
  // A volume change after the destruction makes the system go over its sources again, which must
  // no longer include the destroyed one.
  AudioSystem::Get().SetMasterVolume(0.3f);
  EXPECT_EQ(null().PlayingCount(), 0u);
}

TEST_F(AudioTest, MissingClipsAreLoggedAndPlayNothing) {
  AudioSource* s = Source(nullptr, "button");
  s->Play();
  // A second Play() without a clip must not add a second warning.
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(engine.log().Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Warning, "\"button\" has no clip"));

  AudioClips::Clear();
  AudioClips::Register(AudioClip::Tone("click", 1000, 0.05f));
  EXPECT_NE(AudioClips::Find("click"), nullptr);
  EXPECT_EQ(AudioClips::Find("boom"), nullptr);
  // Asking again for an unknown name still returns null, but the error is logged once per name.
  EXPECT_EQ(AudioClips::Find("boom"), nullptr);
  EXPECT_EQ(engine.log().Count(LogLevel::Error), 1u);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Error, "\"boom\""));

  auto dir = std::filesystem::temp_directory_path() / ("vk_sounds_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(AudioClip::Tone("coin", 900, 0.1f)->SaveWav(dir / "coin.wav", nullptr));
  AudioClips::SetSearchFolder(dir);
  // "coin" was never registered, so it has to come from coin.wav in the search folder.
  auto coin = AudioClips::Find("coin");
  EXPECT_NE(coin, nullptr);
  EXPECT_EQ(AudioClips::Find("../coin"), nullptr);  // names never leave the folder
  std::filesystem::remove_all(dir);
  // The registry outlives the test, so its clips are dropped here.
  AudioClips::Clear();
}

TEST_F(AudioTest, SdlMixerPlaysOnTheDummyDevice) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The dummy driver must be chosen before this call opens the device. Where SDL audio can't
  // start, the test is skipped rather than failed.
  if (!AudioSystem::Get().UseSdlMixer()) GTEST_SKIP() << "no SDL audio here";
  EXPECT_STREQ(AudioSystem::Get().backend().Name(), "sdl-mixer");
  AudioSource* s = Source(AudioClip::Chirp("coin", 800, 1600, 0.3f));
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  s->SetMute(true);
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  AudioSystem::Get().UseBackend(nullptr);  // back to the null backend
  EXPECT_NE(AudioSystem::Get().nullBackend(), nullptr);
}
