/*
 * Tests the typed layer over the preference store, in which a value becomes JSON text and is kept
 * either as it is or enciphered with the configured pass phrase. The fixture opens the stores on a
 * fresh temporary directory, so a test can write through the layer and inspect the raw text below
 * it, or plant raw text and read it through the layer. The type named in a fetch decides how the
 * text is read, so it has to match the type saved. Text that cannot be deciphered or read as that
 * type gives the caller's default, or the type's empty value when none is passed.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <thread>

#include "engine/Log.h"
#include "engine/Stores.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "tests/support/TestNetworkSettings.h"
#include "tests/support/TestEngine.h"
#include "wire/AuthRecords.h"
#include "wire/MoreGamesRecords.h"
#include "wire/PointsSyncDTO.h"

using namespace network;
using namespace wire;
namespace Keys = network::EncryptedSaveKeys;

namespace {

class EncryptedSaveTest : public ::testing::Test {
 protected:
  engine::TestEngine engine;  // the stores are the run's
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and afterwards the string
    // holds the path of the directory it made.
    std::string pattern = (std::filesystem::temp_directory_path() / "vk-prefs-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir_ = pattern;
    ASSERT_TRUE(engine::Stores::Open(dir_));
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
  }
  // Reads beneath the typed layer. The marker lets a missing key be told from a stored empty
  // string.
  std::string Raw(const std::string& key) { return engine::Stores::Prefs().GetString(key, "<absent>"); }
  // Opens the stores again on the same directory, so that later reads depend on what reached the
  // file.
  void Reopen() { ASSERT_TRUE(engine::Stores::Open(dir_)); }

  testsupport::ScopedNetworkSettings settings_{testsupport::TestNetworkConfig()};
  std::filesystem::path dir_;
};

// The odd fraction of a second makes any loss of precision show up in the equality checks. The
// result is dereferenced unchecked, so pass only valid dates.
UtcDateTime Time(int y, int m, int d) { return *UtcDateTime::FromCivil(y, m, d, 1, 2, 3, 4567891); }

}  // namespace

TEST_F(EncryptedSaveTest, EveryKeyKeepsItsFormAndSurvivesAReopen) {
  User user;
  user.Email = "a@b.c";
  user.gameData = GameUserData{5, 2, Time(2030, 1, 1), false};
  PointsSyncDTO bucket = PointsSyncDTO::ForRegistration(std::string(QuosaGamesConstants::GAME_ID), 10, false, "a@b.c",
                                                        3, "Unity", *Decimal::Parse("1.5"), "g");
  NotificationsDataDTO notes;
  notes.Version = 4;
  notes.List = std::vector<Notification>{Notification{1, 1, false, std::string("T"), std::string("M"), Time(2024, 2, 2)}};
  GameSettingsDTO settings;
  settings.Version = 7;
  settings.DefaultECPM = *Decimal::Parse("0.5");
  EmailLoginData credentials;
  credentials.email = "a@b.c";
  std::map<std::string, std::vector<std::uint8_t>> textures{{"https://h/i.png", {137, 80, 78, 71}}};

  // Each key is written as its owner writes it and must read back the same, before and after
  // the store is reopened from its file.
  struct Case {
    // The closures hide each value's type, so rows of different types fit in one vector and can be
    // run again after the reopen.
    const char* key;
    std::string json;  // the value's JSON text
    std::function<void()> write;
    std::function<bool()> readsBack;
  };
  // The value is captured by copy because the closures run after this lambda has returned.
  // decltype(value) makes the fetch use exactly the saved type, which is why records that may be
  // absent are passed as optionals.
  auto secure = [](const char* key, auto value) {
    return Case{key, ToJson(value), [=] { EncryptedSave::secureSave(key, value); },
                [=] { return EncryptedSave::secureFetch<decltype(value)>(key) == value; }};
  };
  auto plain = [](const char* key, auto value) {
    return Case{key, ToJson(value), [=] { EncryptedSave::Save(key, value); },
                [=] { return EncryptedSave::Fetch<decltype(value)>(key) == value; }};
  };
  // Compares the JSON text of the two values instead of the values, so the record type needs no
  // equality operator.
  auto secureRecord = [](const char* key, auto value) {
    return Case{key, ToJson(value), [=] { EncryptedSave::secureSave(key, value); },
                [=] { return ToJson(EncryptedSave::secureFetch<decltype(value)>(key)) == ToJson(value); }};
  };
  // The rows must stand in the order of Keys::kAll, since the loop below pairs them by index.
  std::vector<Case> cases = {
      secure(Keys::SavedAccount, std::optional<User>(user)),
      secure(Keys::LocalGameData, std::optional<GameUserData>(GameUserData{20, 0, Time(2025, 1, 1), true})),
      secure(Keys::LocalPoints, std::optional<PointsSyncDTO>(bucket)),
      secure(Keys::PendingPoints, std::optional<PointsSyncDTO>(bucket)),
      secure(Keys::DoubleBonusGuest, Time(2025, 3, 3)),
      secure(Keys::LastPopinBonusShown, Time(2025, 4, 4)),
      plain(Keys::CanShowBonusPopin, false),
      plain(Keys::HasSeenIntroMenu, true),
      secureRecord(Keys::GameSettings, std::optional<GameSettingsDTO>(settings)),
      secureRecord(Keys::LocalAccountData, std::optional<EmailLoginData>(credentials)),
      secure(Keys::ResetPassword, Time(2025, 5, 5)),
      secure(Keys::VerifyEmail, Time(2025, 6, 6)),
      secure(Keys::FcmToken, Text("push-token")),
      secure(Keys::EnergyNotification, 3),
      secure(Keys::ReturnPlzNotification, 4),
      secureRecord(Keys::SavedNotifications, std::optional<NotificationsDataDTO>(notes)),
      secure(Keys::AllGamesCache, std::optional<std::vector<GameItem>>({GameItem{std::string("s"), std::string("g"), {}, true}})),
      secure(Keys::RefreshGamesTimestamp, Time(2025, 7, 7)),
      plain(Keys::Textures, textures),
      plain(Keys::AppOpenCount, 12),
      plain(Keys::UseSounds, false),
      plain(Keys::CanVibrate, true),
  };
  // A key added to kAll without a row here stops the test at this point, before the loop could
  // pair keys wrongly.
  ASSERT_EQ(cases.size(), Keys::kAll.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    ASSERT_STREQ(c.key, Keys::kAll[i].key);
    c.write();
    std::string raw = Raw(c.key);
    // The table's flag decides the expected form. An enciphered value must differ from its JSON
    // and decipher to exactly that JSON, so a key written through the wrong function fails either
    // way.
    if (Keys::kAll[i].enciphered) {
      EXPECT_NE(raw, c.json) << c.key;
      EXPECT_EQ(network::StringCipher::Decrypt(raw, testsupport::kTestPassPhrase), c.json) << c.key;
    } else {
      EXPECT_EQ(raw, c.json) << c.key;
    }
    EXPECT_TRUE(EncryptedSave::hasKey(c.key)) << c.key;
    EXPECT_TRUE(c.readsBack()) << c.key;
  }
  // The first pass could be met by values held in memory; after this they have to come from the
  // file.
  Reopen();
  for (const Case& c : cases) EXPECT_TRUE(c.readsBack()) << c.key << " after reopening";
}

TEST_F(EncryptedSaveTest, AnEcpmIsKeptExactlyUnderItsNetworksKey) {
  EXPECT_EQ(Keys::ECPM("AppLovin"), "AppLovin_eCPM");
  // Twenty decimal places, more than a double can hold: passing through one would lose the final
  // 1.
  Decimal eCPM = *Decimal::Parse("0.10000000000000000001");
  EncryptedSave::secureSave(Keys::ECPM("AppLovin"), eCPM);
  EXPECT_EQ(EncryptedSave::secureFetch<Decimal>(Keys::ECPM("AppLovin")).ToString(), "0.10000000000000000001");
  // Nothing was saved for this network, so the value stored under the other name must not show
  // through.
  EXPECT_EQ(EncryptedSave::secureFetch<Decimal>(Keys::ECPM("Unity")), Decimal());
}

TEST_F(EncryptedSaveTest, AbsentValuesReadAsTheDefault) {
  EXPECT_FALSE(EncryptedSave::Fetch<bool>("missing"));
  // The caller's default wins over the type's own empty value, which for bool would be false.
  EXPECT_TRUE(EncryptedSave::Fetch<bool>(Keys::CanShowBonusPopin, true));
  EXPECT_EQ(EncryptedSave::Fetch<int>("missing"), 0);
  EXPECT_EQ(EncryptedSave::secureFetch<int>("missing"), 0);
  EXPECT_EQ(EncryptedSave::secureFetch<Decimal>("missing"), Decimal());
  EXPECT_EQ(EncryptedSave::secureFetch<UtcDateTime>("missing"), UtcDateTime());
  EXPECT_FALSE(EncryptedSave::secureFetch<std::optional<User>>("missing"));
  EXPECT_FALSE(EncryptedSave::secureFetch<Text>("missing"));
  EXPECT_FALSE(EncryptedSave::hasKey("missing"));
  EncryptedSave::deleteKey("missing");  // nothing happens
  EXPECT_FALSE(EncryptedSave::hasKey("missing"));
}

TEST_F(EncryptedSaveTest, ANullRecordIsKeptAsNull) {
  // An empty optional is stored as an enciphered null. hasKey then says true while the fetch gives
  // nothing, so only hasKey tells a stored null from a missing key.
  EncryptedSave::secureSave(Keys::SavedAccount, std::optional<User>());
  EXPECT_TRUE(EncryptedSave::hasKey(Keys::SavedAccount));
  EXPECT_FALSE(EncryptedSave::secureFetch<std::optional<User>>(Keys::SavedAccount));
  EncryptedSave::Save("plainNull", std::optional<User>());
  EXPECT_EQ(Raw("plainNull"), "null");
  auto sink = std::make_shared<engine::CaptureLogSink>();
  engine::ScopedLogSink scoped(sink);
  // Null is treated like an absent value, not like a wrong type, so the default 7 comes back
  // without the warning that a mismatch would log.
  EXPECT_EQ(EncryptedSave::Fetch<int>("plainNull", 7), 7);  // a stored null is the default, quietly
  EXPECT_EQ(sink->Lines().size(), 0u);
  EncryptedSave::deleteKey(Keys::SavedAccount);
  EXPECT_FALSE(EncryptedSave::hasKey(Keys::SavedAccount));
}

TEST_F(EncryptedSaveTest, ATimeReadsBackToTheTick) {
  // The count ends in 7, so rounding to ten ticks or anything coarser would change it.
  UtcDateTime t = *UtcDateTime::FromTicks(638'500'000'000'000'007);
  EncryptedSave::secureSave(Keys::DoubleBonusGuest, t);
  EXPECT_EQ(EncryptedSave::secureFetch<UtcDateTime>(Keys::DoubleBonusGuest).Ticks(), t.Ticks());
}

TEST_F(EncryptedSaveTest, WhatDoesNotDecipherReadsAsTheDefault) {
  auto& prefs = engine::Stores::Prefs();
  struct Case { const char* what; std::string stored; };
  std::string other = network::StringCipher::Encrypt("5", "AnotherPassPhrase1");
  std::string damaged = network::StringCipher::Encrypt("5", testsupport::kTestPassPhrase);
  // Picks a letter that differs from the present one, so the text is always changed yet stays
  // within the Base64 alphabet.
  damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
  for (const Case& c : {Case{"plain JSON", "5"}, Case{"another pass phrase", other},
                        Case{"the mark of a failed write", "null"}, Case{"not Base64", "%%%"}, Case{"empty", ""}}) {
    // The default of -1 differs from both 0 and 5. For plain "5" this shows that the text is not
    // read as JSON once deciphering has failed.
    prefs.SetString(Keys::EnergyNotification, c.stored);
    EXPECT_EQ(EncryptedSave::secureFetch<int>(Keys::EnergyNotification, -1), -1) << c.what;
  }
  // A damaged value deciphers to nothing or to text that is not an int: the default either way.
  prefs.SetString(Keys::EnergyNotification, damaged);
  // Whether a warning is logged depends on what the damaged text deciphers to, so the log is
  // captured and not checked.
  engine::ScopedLogSink quiet(std::make_shared<engine::CaptureLogSink>());
  EXPECT_EQ(EncryptedSave::secureFetch<int>(Keys::EnergyNotification, -1), -1);
  // A value saved plain is not a cipher text.
  EncryptedSave::Save(Keys::FcmToken, Text("tok"));
  EXPECT_FALSE(EncryptedSave::secureFetch<Text>(Keys::FcmToken));
}

TEST_F(EncryptedSaveTest, AFailedEnciphermentKeepsTheOldValueAndLogs) {
  EncryptedSave::secureSave(Keys::FcmToken, Text("old-token"));
  auto config = testsupport::TestNetworkConfig();
  // Without a pass phrase enciphering fails, which is the failure this test needs.
  config.passPhrase.clear();
  auto sink = std::make_shared<engine::CaptureLogSink>();
  {
    // Lasts only for this block. The usual settings must be back before the last fetch, or the old
    // token could not be deciphered.
    testsupport::ScopedNetworkSettings noPass(config);
    engine::ScopedLogSink scoped(sink);
    EXPECT_FALSE(EncryptedSave::secureSave(Keys::FcmToken, Text("new-token")));
    EXPECT_EQ(EncryptedSave::EncryptErrorFree("x", "fallback"), "fallback");
  }
  // The error has to name the key, so the failure can be traced, but must not carry the value.
  EXPECT_TRUE(sink->Contains(engine::LogLevel::Error, Keys::FcmToken));
  EXPECT_FALSE(sink->Contains(engine::LogLevel::Error, "new-token"));
  EXPECT_EQ(EncryptedSave::secureFetch<Text>(Keys::FcmToken), "old-token");
}

TEST_F(EncryptedSaveTest, JsonOfTheWrongTypeReadsAsTheDefault) {
  auto sink = std::make_shared<engine::CaptureLogSink>();
  engine::ScopedLogSink scoped(sink);
  // Each of the five fetches that follow must log one warning: a number for a user, text for an
  // int, a number for a bool, cipher text read as plain JSON, and a number too large for its
  // field.
  EncryptedSave::secureSave(Keys::SavedAccount, 42);
  EXPECT_FALSE(EncryptedSave::secureFetch<std::optional<User>>(Keys::SavedAccount));
  EncryptedSave::secureSave(Keys::AppOpenCount, Text("many"));
  EXPECT_EQ(EncryptedSave::secureFetch<int>(Keys::AppOpenCount, 3), 3);
  EncryptedSave::Save(Keys::UseSounds, 7);
  // The default is true, and 7 taken as a bool would be true as well, so it is the warning count
  // below that shows the 7 was refused.
  EXPECT_TRUE(EncryptedSave::Fetch<bool>(Keys::UseSounds, true));
  EncryptedSave::secureSave(Keys::LocalPoints, std::optional<PointsSyncDTO>(PointsSyncDTO{}));
  EXPECT_FALSE(EncryptedSave::Fetch<std::optional<PointsSyncDTO>>(Keys::LocalPoints));  // cipher text is not JSON
  // 9999999999 exceeds the 32-bit maximum of 2147483647. The whole record is dropped, not kept
  // with a shortened number.
  engine::Stores::Prefs().SetString("big", R"({"Points":9999999999})");
  EXPECT_FALSE(EncryptedSave::Fetch<std::optional<PointsSyncDTO>>("big"));
  EXPECT_EQ(sink->Count(engine::LogLevel::Warning), 5u);
  for (const auto& line : sink->Lines()) EXPECT_EQ(line.text.find("many"), std::string::npos);
}

TEST_F(EncryptedSaveTest, ThePushThreadMayWriteWhileTheMainThreadReads) {
  EncryptedSave::secureSave(Keys::AppOpenCount, 1);
  // Writer and reader use different keys but the same store, so a write to one key must not
  // disturb a read of another.
  std::thread push([] {
    for (int i = 0; i < 20; ++i) EncryptedSave::secureSave(Keys::FcmToken, Text("token-" + std::to_string(i)));
  });
  for (int i = 0; i < 20; ++i) EXPECT_EQ(EncryptedSave::secureFetch<int>(Keys::AppOpenCount), 1);
  // The join must precede the last read: only then is the twentieth write, token-19, sure to have
  // finished.
  push.join();
  EXPECT_EQ(EncryptedSave::secureFetch<Text>(Keys::FcmToken), "token-19");
}
