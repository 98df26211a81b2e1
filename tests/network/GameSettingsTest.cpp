/*
 * Checks which of three copies of the settings is in force: the one sent, the one stored or the
 * built-in defaults. It also covers what is stored and which listeners run as a result. Each test
 * starts with fresh stores and a new engine, so no instance and no listeners are left from an
 * earlier test. Stored copies are planted through EncryptedSave, Initialize picks the copy in
 * force, and the tests read it back through Instance, Current, GetSaved or getSavedVersion. The
 * last test leaves Initialize out and checks the conversion of a server reply by its JSON text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/GameSettings.h"
#include "PackageTestFixture.h"

using namespace network;
using namespace wire;

namespace {

// Builds settings that differ from Defaults() in rate, reward and mediation, so a comparison shows
// which copy won. The rate marks the origin: 2000000 for a sent copy, 7 where a test plants a
// stored one, against 1000000 in the defaults.
GameSettings Sent(int version, std::int64_t rate = 2000000) {
  GameSettings s;
  s.Version = version;
  s.PointsExchangeRateUSD = Decimal::FromInt64(rate);
  s.MIN_REWARD = 30;
  s.Mediation = std::vector<int>{2, 0};
  return s;
}

class GameSettingsTest : public testsupport::PackageTest {};

}  // namespace

// A sent copy must have a higher version than the stored one to win. With 3 stored, 4 replaces it,
// while 3, 0 and -1 leave it in force. With nothing stored the comparison acts as if -1 were
// stored, so 0 wins and -1 does not.
TEST_F(GameSettingsTest, TheVersionRuleDecidesWhichCopyIsInForce) {
  struct Case {
    const char* what;
    std::optional<int> stored;
    int sent;
    int inForce;        // the version in force afterwards
    int savedVersion;   // what the next request sends
    bool sentValues;    // whether the sent values are the ones in force
  };
  const Case cases[] = {
      {"none/-1", std::nullopt, -1, -1, -1, false},
      {"none/0", std::nullopt, 0, 0, 0, true},
      {"3/3", 3, 3, 3, 3, false},
      {"3/4", 3, 4, 4, 4, true},
      {"3/0", 3, 0, 3, 3, false},
      {"3/-1", 3, -1, 3, 3, false},
  };
  for (const Case& c : cases) {
    NewInstall();  // nothing stored, nothing in force yet
    if (c.stored) {
      ASSERT_TRUE(EncryptedSave::secureSave(EncryptedSaveKeys::GameSettings, Sent(*c.stored, 7)));
    }
    EXPECT_FALSE(GameSettings::HasInstance()) << c.what;
    GameSettings::Initialize(Sent(c.sent));
    ASSERT_TRUE(GameSettings::HasInstance()) << c.what;
    const GameSettings& in = *GameSettings::Instance();
    EXPECT_EQ(in.Version, c.inForce) << c.what;
    // For the none/-1 row this is -1 because nothing was written, so the next request still counts
    // as coming from a device without settings.
    EXPECT_EQ(GameSettings::getSavedVersion(), c.savedVersion) << c.what;
    // Whole values are compared because the version is not enough: in the 3/3 row it reads 3
    // whichever copy won, and only the rate, 7 against 2000000, tells them apart.
    EXPECT_EQ(in == Sent(c.sent), c.sentValues) << c.what;
    if (!c.stored && c.sent < 0) {
      EXPECT_EQ(in, GameSettings::Defaults()) << c.what;  // the values passed with -1 are not used
      EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::GameSettings)) << c.what;
    }
    if (c.stored && !c.sentValues) {
      EXPECT_EQ(in.PointsExchangeRateUSD, Decimal::FromInt64(7)) << c.what;
    }
    EXPECT_EQ(GameSettings::Current(), in) << c.what;
  }
}

TEST_F(GameSettingsTest, TheBuiltInDefaults) {
  GameSettings d = GameSettings::Defaults();
  EXPECT_FALSE(d.Mediation);
  EXPECT_FALSE(d.IsDisabled);
  // A whole decimal prints without a fraction here, although ToJson writes 900 as 900.0 in the
  // last test.
  EXPECT_EQ(d.PointsExchangeRateUSD.ToString(), "1000000");
  EXPECT_EQ(d.DEFAULT_eCPM.ToString(), "0.5");
  EXPECT_EQ(d.PangleDefaultECPM, Decimal::FromInt64(1));
  EXPECT_EQ(d.MAX_ACCEPTED_eCPM, Decimal::FromInt64(20));
  EXPECT_EQ(d.MIN_REWARD, 25);
  EXPECT_EQ(d.REWARDED_EARNINGS_TO_POINTS, 0.4);
  EXPECT_EQ(d.INTERSTITIAL_EARNINGS_TO_POINTS, 0.4);
  EXPECT_EQ(d.MAX_POINTS_PER_UPDATE, 20000);
  EXPECT_EQ(d.MAX_OFFLINE_POINTS, 15000);
  EXPECT_EQ(d.MAX_PENDING_POINTS, 100000);
  // This -1 is what lets a first server reply of version 0 take over, as in the none/0 row above.
  EXPECT_EQ(d.Version, -1);
  EXPECT_EQ(d.RequiredAndroidVersion, -1);
  EXPECT_EQ(d.RequirediOSVersion, -1);
  EXPECT_EQ(d.iOSVersionInReview, -1);
  EXPECT_TRUE(d.UseAads);
}

TEST_F(GameSettingsTest, CurrentFallsBackToTheStoredCopyThenTheDefaults) {
  EXPECT_FALSE(GameSettings::HasInstance());
  EXPECT_EQ(GameSettings::Current(), GameSettings::Defaults());
  ASSERT_TRUE(EncryptedSave::secureSave(EncryptedSaveKeys::GameSettings, Sent(5)));
  EXPECT_FALSE(GameSettings::HasInstance());  // only Initialize loads the stored copy
  EXPECT_EQ(GameSettings::Current(), Sent(5));
  // A damaged stored copy counts as absent.
  engine::Stores::Prefs().SetString(EncryptedSaveKeys::GameSettings, "garbage");
  // The garbage replaced version 5 in the store, so neither the old values nor the old version may
  // show through.
  EXPECT_EQ(GameSettings::Current(), GameSettings::Defaults());
  EXPECT_EQ(GameSettings::getSavedVersion(), -1);
}

// The limit lies between 0 and 1: caps of 0 and -5 read as 20000 and 15000, while a cap of 1 stays
// 1.
TEST_F(GameSettingsTest, ACapBelowOneReadsAsItsDefault) {
  GameSettings s = Sent(2);
  s.MAX_POINTS_PER_UPDATE = 0;
  s.MAX_OFFLINE_POINTS = -5;
  s.MAX_PENDING_POINTS = 1;
  s.MIN_REWARD = 0;  // not a cap: used as sent
  GameSettings::Initialize(s);
  const GameSettings& in = *GameSettings::Instance();
  EXPECT_EQ(in.MAX_POINTS_PER_UPDATE, 20000);
  EXPECT_EQ(in.MAX_OFFLINE_POINTS, 15000);
  EXPECT_EQ(in.MAX_PENDING_POINTS, 1);
  EXPECT_EQ(in.MIN_REWARD, 0);
  // A copy stored with such a cap reads the same way.
  GameSettings raw = Sent(9);
  raw.MAX_OFFLINE_POINTS = 0;
  ASSERT_TRUE(EncryptedSave::secureSave(EncryptedSaveKeys::GameSettings, raw));
  // No Initialize runs after this save, so the correction has to hold for a plain read of the
  // stored copy too.
  EXPECT_EQ(GameSettings::GetSaved()->MAX_OFFLINE_POINTS, 15000);
}

TEST_F(GameSettingsTest, InstanceIsSetEvenWhenStoringFails) {
  auto config = testsupport::TestNetworkConfig();
  config.passPhrase.clear();  // nothing can be enciphered
  // Takes the place of the fixture's settings until the end of the test, so the pass phrase has to
  // be cleared before this line.
  testsupport::ScopedNetworkSettings noPass(config);
  int early = 0;
  GameSettings::OnEarlyInitializationCompleted().Add([&] { ++early; });
  GameSettings::Initialize(Sent(4));
  ASSERT_TRUE(GameSettings::HasInstance());
  EXPECT_EQ(*GameSettings::Instance(), Sent(4));
  EXPECT_FALSE(EncryptedSave::hasKey(EncryptedSaveKeys::GameSettings));
  // Listeners are not held back by the failed write; they still run once.
  EXPECT_EQ(early, 1);
  EXPECT_GE(Engine().log().Count(engine::LogLevel::Error), 1u);
}

// A listener is used up by the raise that runs it. The names collected in `order` show, over four
// Initialize calls, which raise each one belonged to.
TEST_F(GameSettingsTest, EventsRunEarlyFirstOncePerSubscription) {
  std::vector<std::string> order;
  GameSettings::OnInitializationCompleted().Add([&] { order.push_back("ready"); });
  GameSettings::OnEarlyInitializationCompleted().Add([&] {
    order.push_back("early");
    // Added to the ready event during the early raise: runs in this Initialize.
    GameSettings::OnInitializationCompleted().Add([&] { order.push_back("ready added by early"); });
    // Added to the early event during its raise: kept for the next Initialize.
    GameSettings::OnEarlyInitializationCompleted().Add([&] { order.push_back("early added by early"); });
  });
  GameSettings::Initialize(GameSettings::Defaults());
  EXPECT_EQ(order, (std::vector<std::string>{"early", "ready", "ready added by early"}));

  order.clear();
  GameSettings::OnInitializationCompleted().Add([&] {
    order.push_back("ready 2");
    GameSettings::OnInitializationCompleted().Add([&] { order.push_back("ready added by ready"); });
  });
  auto removed = GameSettings::OnInitializationCompleted().Add([&] { order.push_back("removed"); });
  EXPECT_TRUE(GameSettings::OnInitializationCompleted().Remove(removed));
  GameSettings::Initialize(Sent(1));
  // The early listener left over from the first Initialize comes first, then "ready 2". The
  // listener that "ready 2" adds during its own raise waits for the next call, and the removed one
  // does not run.
  EXPECT_EQ(order, (std::vector<std::string>{"early added by early", "ready 2"}));

  order.clear();
  // Version 1 is already stored, so the sent copy changes nothing, yet the ready event is still
  // raised.
  GameSettings::Initialize(Sent(1));
  EXPECT_EQ(order, (std::vector<std::string>{"ready added by ready"}));
  order.clear();
  GameSettings::Initialize(Sent(1));
  EXPECT_TRUE(order.empty());  // every listener ran once per subscription
}

TEST_F(GameSettingsTest, ANewRunStartsWithoutInstanceOrListeners) {
  int calls = 0;
  GameSettings::OnInitializationCompleted().Add([&] { ++calls; });
  GameSettings::Initialize(Sent(0));
  EXPECT_TRUE(GameSettings::HasInstance());
  // Adding 100 keeps the two listeners apart: the first was spent in the run above and left 1, so
  // a total of 101 would mean that this one had outlived its run.
  GameSettings::OnInitializationCompleted().Add([&] { calls += 100; });
  NewRun();
  EXPECT_FALSE(GameSettings::HasInstance());
  EXPECT_EQ(GameSettings::Current().Version, 0);  // the stored copy survives the run
  GameSettings::Initialize(Sent(0));
  EXPECT_EQ(calls, 1);
}

// The numbers differ from one another and from their defaults, so a member that is swapped or
// forgotten changes the text below.
TEST_F(GameSettingsTest, ServerValuesAreCopiedMemberByMember) {
  GameSettingsDTO dto;
  dto.GameId = "vorlakin";
  dto.Mediation = std::vector<int>{1, 3};
  dto.isDisabled = true;
  dto.Version = 5;
  dto.PointsExchangeRateUSD = Decimal::FromInt64(900);
  dto.DefaultECPM = *Decimal::Parse("0.75");
  dto.PangleDefaultECPM = *Decimal::Parse("1.25");
  dto.MaxAcceptedECPM = Decimal::FromInt64(30);
  dto.MinReward = 11;
  dto.RewardedAdEarningsToPoints = 0.5;
  dto.InterstitialAdEarningsToPoints = 0.25;
  dto.MaxPointsPerUpdate = 100;
  dto.MaxOfflinePoints = 200;
  dto.MaxPendingPoints = 300;
  dto.RequiredAndroidVersion = 2;
  dto.RequirediOSVersion = 3;
  dto.iOSVersionInReview = 4;
  dto.UseAads = false;
  GameSettings s = GameSettings::FromServer(dto);
  // The whole text is compared, so the order of the members counts too. GameId is set in the reply
  // but has no place in the settings.
  EXPECT_EQ(ToJson(s),
            R"({"Mediation":[1,3],"IsDisabled":true,"PointsExchangeRateUSD":900.0,"DEFAULT_eCPM":0.75,)"
            R"("PangleDefaultECPM":1.25,"MAX_ACCEPTED_eCPM":30.0,"MIN_REWARD":11,"REWARDED_EARNINGS_TO_POINTS":0.5,)"
            R"("INTERSTITIAL_EARNINGS_TO_POINTS":0.25,"MAX_POINTS_PER_UPDATE":100,"MAX_OFFLINE_POINTS":200,)"
            R"("MAX_PENDING_POINTS":300,"Version":5,"RequiredAndroidVersion":2,"RequirediOSVersion":3,)"
            R"("iOSVersionInReview":4,"UseAads":false})");
}
