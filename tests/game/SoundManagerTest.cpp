/*
 * Exercises the sound service, its per-level component and the haptics switch inside a test
 * engine. The service sits on a persistent object and holds the on/off switches and the music
 * channel, while Setup builds a component in the level that parents the pooled effect sources. A
 * played clip takes a source from the pool or makes a new one, and the source goes back once the
 * clip has ended. Setup must therefore run before a sound can be heard, and again after a level's
 * component is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/Find.h"
#include "tests/support/TestEngine.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/haptics/Haptics.h"
#include "game/services/HapticManager.h"
#include "game/services/SoundManager.h"

using namespace game;
using engine::AudioSource;

namespace {
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Haptics is reached through static calls and belongs to no fixture member, so it is reset on
    // both sides of a test to keep switches and recorded calls from carrying over.
    engine::Haptics::Reset();
    // 0.1 s against 5 s: after the 12 frames that the tests step, the short clip is over and the
    // long one still plays.
    shortClip = engine::AudioClip::Tone("blip", 440, 0.1f);
    longClip = engine::AudioClip::Tone("hum", 220, 5.0f);
  }
  void TearDown() override {
    engine::Haptics::Reset();
  }
  SoundManager& Sound() { return *SoundManager::Instance(); }
  int CountObjects(const std::string& name) {
    int n = 0;
    engine::ForEachOpenScene([&](engine::SceneData& d) {
      for (auto* root : d.roots)
        root->VisitPreOrder(true, [&](engine::GameObject& go) {
          n += go.name == name;
          return true;
        });
    });
    return n;
  }
  // Declared before the clips, so it is built first and destroyed last. It shares its name with
  // the namespace, yet engine::AudioClip still resolves, because lookup of a name before ::
  // ignores objects.
  engine::TestEngine engine;
  std::shared_ptr<engine::AudioClip> shortClip, longClip;
};
}  // namespace

TEST_F(SoundTest, TheServiceLivesOnAPersistentObjectAndBuildsALevelComponent) {
  // The level's build does nothing. It is needed so that the open level is a different scene from
  // the persistent one, which the two scene checks below tell apart.
  engine::SceneRegistry::Register("SoundLevel", [](const engine::Scene&) {});
  engine.scenes().LoadSceneNow("SoundLevel");
  SoundManager& s = Sound();
  EXPECT_EQ(s.gameObject()->scene(), engine.scenes().PersistentData());
  EXPECT_EQ(s.gameObject()->name, "[SINGLETON]SoundManager");
  EXPECT_EQ(s.Component(), nullptr);
  s.Setup({});
  ASSERT_NE(s.Component(), nullptr);
  EXPECT_EQ(s.Component()->gameObject()->name, "SoundManager");
  EXPECT_NE(s.Component()->gameObject()->scene(), engine.scenes().PersistentData());
  ASSERT_NE(s.MusicChannel(), nullptr);
  EXPECT_EQ(s.MusicChannel()->gameObject(), s.gameObject());
  EXPECT_EQ(s.MusicChannel()->channel, engine::AudioChannel::Music);
}

TEST_F(SoundTest, PlaySoundTakesAPooledSourceUnderTheLevelComponent) {
  SoundManager& s = Sound();
  s.Setup({{"OnSounds", true}, {"OnMusic", true}});
  AudioSource* a = s.PlaySound(shortClip, false, 0.7f);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject()->name, "SoundObject");
  EXPECT_EQ(a->transform().parent(), &s.Component()->transform());
  EXPECT_TRUE(a->isPlaying());
  EXPECT_FLOAT_EQ(a->volume(), 0.7f);
  EXPECT_FALSE(a->loop);
  EXPECT_EQ(s.Component()->ActiveSources().size(), 1u);
  engine.StepFrames(12);  // 0.2 s: the clip has ended and the source went back to the pool
  EXPECT_TRUE(s.Component()->ActiveSources().empty());
  EXPECT_EQ(s.PooledCount(), 1u);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(s.PlaySound(shortClip, true, 1), a);  // recycled
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_TRUE(a->loop);
  // 30 frames are 0.5 s, five times the clip's length.
  engine.StepFrames(30);  // a looping source stays active
  EXPECT_EQ(s.Component()->ActiveSources().size(), 1u);
}

TEST_F(SoundTest, AdjacentFinishedSourcesAreRecycledInOnePass) {
  SoundManager& s = Sound();
  s.Setup({});
  AudioSource* a = s.PlaySound(shortClip, false, 1);
  AudioSource* b = s.PlaySound(shortClip, false, 1);
  AudioSource* c = s.PlaySound(longClip, false, 1);
  AudioSource* d = s.PlaySound(shortClip, false, 1);
  engine.StepFrames(12);
  ASSERT_EQ(s.Component()->ActiveSources().size(), 1u);
  EXPECT_EQ(s.Component()->ActiveSources()[0].Get(), c);
  // The sources that end together go back in list order a, b, d, so taking the last one first
  // gives d, b, a. If removing a made the pass step over its neighbour b, b would come back one
  // pass later and be handed out first.
  EXPECT_EQ(s.PooledCount(), 3u);
  // Most recently returned first.
  EXPECT_EQ(s.GetSound(), d);
  EXPECT_EQ(s.GetSound(), b);
  EXPECT_EQ(s.GetSound(), a);
}

TEST_F(SoundTest, MutingSoundEffectsKeepsThemPlayingAndMusicIsSeparate) {
  SoundManager& s = Sound();
  s.Setup({});
  AudioSource* hum = s.PlaySound(longClip, false, 1);
  s.PlayMusic(longClip, true, 0.5f);
  // The switch reaches sources that are already playing by muting them, not by stopping them, so
  // the hum carries on from where it has got to when sounds come back.
  s.SetIsSounds(false);
  EXPECT_FALSE(s.IsSounds());
  EXPECT_TRUE(hum->mute());
  EXPECT_TRUE(hum->isPlaying());
  EXPECT_FALSE(s.MusicChannel()->mute());
  EXPECT_EQ(s.PlaySound(shortClip, false, 1), nullptr);  // nothing plays, no source is taken
  EXPECT_EQ(s.Component()->ActiveSources().size(), 1u);
  s.SetIsSounds(true);
  EXPECT_FALSE(hum->mute());
  EXPECT_TRUE(hum->isPlaying());
  // Muting the level's component itself counts as sound effects off.
  s.Component()->SetMute(true);
  EXPECT_EQ(s.PlaySound(shortClip, false, 1), nullptr);
  s.Component()->SetMute(false);
  // Music off mutes the channel and leaves it running; StopMusic below is what ends playback.
  s.SetIsMusic(false);
  EXPECT_TRUE(s.MusicChannel()->mute());
  EXPECT_TRUE(s.MusicChannel()->isPlaying());
  EXPECT_FALSE(hum->mute());
  s.StopMusic();
  EXPECT_FALSE(s.MusicChannel()->isPlaying());
}

TEST_F(SoundTest, MutedFromTheStartNoSourceIsEverMade) {
  SoundManager& s = Sound();
  s.Setup({{"OnSounds", false}, {"OnMusic", false}});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.PlaySound(shortClip, false, 1), nullptr);
  // Zero objects after five calls shows that sources are made on demand: Setup creates none ahead
  // of time, and a muted PlaySound returns before making one.
  EXPECT_EQ(CountObjects("SoundObject"), 0);
  EXPECT_TRUE(s.MusicChannel()->mute());
}

TEST_F(SoundTest, SwitchesCanBeSetBeforeAndBetweenLevels) {
  SoundManager& s = Sound();
  // Before the first level: held, nothing to apply to, nothing plays.
  s.SetIsSounds(false);
  s.SetIsMusic(false);
  EXPECT_FALSE(s.IsSounds());
  EXPECT_EQ(s.PlaySound(shortClip, false, 1), nullptr);
  s.SetIsSounds(true);
  EXPECT_EQ(s.PlaySound(shortClip, false, 1), nullptr);  // no level audio yet
  s.PlayMusic(longClip, true, 1);                         // no music channel yet: ignored
  // A missing key reads as on.
  s.Setup({{"OnMusic", false}});
  EXPECT_TRUE(s.IsSounds());
  EXPECT_FALSE(s.IsMusic());
  EXPECT_TRUE(s.MusicChannel()->mute());
  // The package sets the switches after the level's build: its choice wins.
  s.SetIsMusic(true);
  EXPECT_FALSE(s.MusicChannel()->mute());
  // Between levels the level component is gone: switches are still held.
  engine::DestroyImmediate(s.Component()->gameObject());
  s.SetIsSounds(false);
  EXPECT_EQ(s.PlaySound(shortClip, false, 1), nullptr);
  s.SetIsSounds(true);
  // Sounds are on here, but there is no component to parent a source, so the result is still null
  // until the next Setup.
  EXPECT_EQ(s.PlaySound(shortClip, false, 1), nullptr);
  s.Setup({{"OnSounds", true}});
  EXPECT_NE(s.PlaySound(shortClip, false, 1), nullptr);
}

TEST_F(SoundTest, ASecondLevelBuildMakesANewComponentAndPoolAndKeepsTheMusic) {
  SoundManager& s = Sound();
  s.Setup({});
  AudioSource* music = s.MusicChannel();
  // A Ref tests false once its object is destroyed, so it can be asked after the unload, when a
  // raw pointer would dangle.
  engine::Ref<AudioSource> first(s.PlaySound(shortClip, false, 1));
  engine.StepFrames(12);
  ASSERT_EQ(s.PooledCount(), 1u);
  engine::Ref<SoundManagerComponent> oldComponent(s.Component());
  engine::DestroyImmediate(s.Component()->gameObject());  // the level unloads with its sources
  s.Setup({});
  EXPECT_FALSE(oldComponent);
  EXPECT_FALSE(first);
  EXPECT_NE(s.Component(), nullptr);
  // The pooled source died with the old component, so the new level must start with an empty pool
  // instead of handing out a dead entry.
  EXPECT_EQ(s.PooledCount(), 0u);
  // The music channel belongs to the service's own object, so a second Setup keeps it instead of
  // adding another.
  EXPECT_EQ(s.MusicChannel(), music);
  AudioSource* next = s.PlaySound(shortClip, false, 1);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(CountObjects("SoundManager"), 1) << "the old level's component is gone";
}

TEST_F(SoundTest, ThePoolSkipsDestroyedSources) {
  SoundManager& s = Sound();
  s.Setup({});
  AudioSource* a = s.PlaySound(shortClip, false, 1);
  AudioSource* b = s.PlaySound(shortClip, false, 1);
  engine.StepFrames(12);
  ASSERT_EQ(s.PooledCount(), 2u);
  engine::DestroyImmediate(b->gameObject());
  // b went back last and would be handed out first. Being destroyed, it is passed over and a comes
  // out, which leaves the pool empty, so the next call has to make a new source.
  EXPECT_EQ(s.GetSound(), a);
  AudioSource* fresh = s.GetSound();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, a);
  // An active source destroyed by someone else is dropped from the active list.
  engine::DestroyImmediate(fresh->gameObject());
  // Both a and the destroyed source are on the active list at this point, since GetSound lists
  // what it hands out. The pass returns a, which is not playing, and drops the other.
  s.Component()->UpdateList();
  EXPECT_TRUE(s.Component()->ActiveSources().empty());
  EXPECT_EQ(s.PooledCount(), 1u);  // a, which never played; the destroyed one is not pooled
  EXPECT_EQ(s.GetSound(), a);
}

TEST_F(SoundTest, QuittingHandsOutNothing) {
  SoundManager* s = SoundManager::Instance();
  engine::DestroyImmediate(s->gameObject());
  // Once its object is destroyed the service is not created again on request, so callers must be
  // ready for null. This is kept per service: the haptics one can still be made afterwards.
  EXPECT_EQ(SoundManager::Instance(), nullptr);
  EXPECT_EQ(CountObjects("[SINGLETON]SoundManager"), 0);
  EXPECT_EQ(HapticManager::Instance()->gameObject()->name, "[SINGLETON]HapticManager");
}

TEST_F(SoundTest, HapticsSwitchAndContainedFailures) {
  HapticManager& h = *HapticManager::Instance();
  h.Setup({});
  EXPECT_TRUE(h.IsVibration());
  h.PlayLightHaptic();
  EXPECT_EQ(engine::Haptics::PlayedCount(), 1);
  h.Setup({{"OnVibration", false}});
  EXPECT_FALSE(h.IsVibration());
  EXPECT_FALSE(engine::Haptics::Enabled());
  h.PlayLightHaptic();
  EXPECT_EQ(engine::Haptics::PlayedCount(), 1);
  // The second call is recorded although haptics are off, but it does not add to the played count,
  // which stays at 1.
  ASSERT_EQ(engine::Haptics::Calls().size(), 2u);
  EXPECT_EQ(engine::Haptics::Calls()[1].preset, engine::HapticPreset::LightImpact);
  // Set before any level, as the package may.
  h.SetIsVibration(true);
  EXPECT_TRUE(engine::Haptics::Enabled());
  engine::Haptics::SetFailing(true);
  // A failure in the haptics layer must stay inside the manager, because a missing vibration is no
  // reason to interrupt the caller.
  EXPECT_NO_THROW(h.PlayLightHaptic());
}
