// The points journal over real HTTPS against the stand-in server: every registration's outcome
// (a bucket, the outbox, or nothing and why), every request as sent and as settled, and the
// buckets a removed account drops, one JSON line each, with no secret in it.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "engine/crypto/Base64.h"
#include "network/client/AccountManager.h"
#include "network/client/AuthenticationHTTPService.h"
#include "network/client/PointsJournal.h"
#include "network/client/PointsOutbox.h"
#include "network/client/TimeUtils.h"
#include "network/client/UserController.h"
#include "tests/support/ServerTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace network;

namespace {

constexpr const char* kEmail = "journal@vorlakin.test";
constexpr const char* kPassword = "correct horse battery";

class PointsJournalServerTest : public ::testing::Test {
 protected:
  // Uses EXPECT_TRUE because the ASSERT macros return from the function, which a constructor does
  // not allow. The journal lies in the same temporary directory as the stores, so each test starts
  // with its own.
  PointsJournalServerTest() {
    engine_.emplace();
    EXPECT_TRUE(engine::Stores::Open(dataDir_.Path()));
    journal_ = dataDir_.Path() / "journal.jsonl";
    EXPECT_TRUE(PointsJournal::Open(journal_));
    controller_ = engine::GameObject::Create("PackageRoot")->AddComponent<UserController>();
  }
  // The journal is closed before the engine goes and before dataDir_ is destroyed. controller_ is
  // a plain pointer to a component, so it is cleared before the engine is reset.
  ~PointsJournalServerTest() override {
    PointsJournal::Close();
    controller_ = nullptr;
    engine_.reset();
  }

  // done is evaluated once more after the loop, so a condition met by the last step still counts
  // even if the 30 seconds have run out.
  bool Await(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
      engine_->Step(1.0 / 60);
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
    }
    return done();
  }

  // Calls the service directly, with the password Base64-encoded. The service is local, so the
  // wait must stay in this function. A failed ASSERT here leaves only the helper; the calling test
  // goes on.
  void SignUp() {
    AuthenticationHTTPService auth;
    std::optional<wire::AuthenticationResponse> reply;
    auth.SignInWithEmail(kEmail, engine::Base64Encode(engine::AsBytes(std::string(kPassword))), true,
                         [&](const wire::AuthenticationResponse& r) { reply = r; });
    ASSERT_TRUE(Await([&] { return reply.has_value(); }));
    ASSERT_TRUE(reply->Succeeded) << servertest::Code(reply->ErrorMessage);
    AccountManager::SetAccount(reply->User, "email", reply->GameUserData);
  }

  // Registers and waits for the answer.
  void Register(int points) {
    // Both flags of the callback are ignored: the tests judge the outcome by the journal, so the
    // same helper serves granted, cut and refused registrations.
    bool answered = false;
    controller_->registerPoints(points, "AppLovin", *wire::Decimal::Parse("1.25"), false,
                                [&](bool, bool) { answered = true; });
    ASSERT_TRUE(Await([&] { return answered; }));
  }

  // Reads the file afresh on each call while the journal is still open, so tests call it again
  // after every further step.
  std::vector<nlohmann::json> Lines() {
    std::vector<nlohmann::json> lines;
    std::ifstream in(journal_);
    for (std::string line; std::getline(in, line);) {
      // With exceptions off, a malformed line gives a discarded value instead of throwing. It is
      // reported with its text and still added, so the line count stays right.
      auto json = nlohmann::json::parse(line, nullptr, false);
      EXPECT_FALSE(json.is_discarded()) << line;
      lines.push_back(json);
    }
    return lines;
  }

  std::string Text() {
    std::ifstream in(journal_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  vktest::TempDir dataDir_;
  std::optional<engine::TestEngine> engine_;
  servertest::TestWorld world_;
  std::filesystem::path journal_;
  UserController* controller_ = nullptr;
};

}  // namespace

TEST_F(PointsJournalServerTest, AGuestsRegistrationsShowTheBucketTheCapAndWhatEnergyRefused) {
  // 14990 + 40 would be 15030, so the second registration is granted 10 and has 30 cut at the cap.
  Register(14990);  // the guest bucket's cap is 15000
  Register(40);
  wire::GameUserData empty = AccountManager::GuestDefault();
  empty.EnergyCount = 0;
  // The recharge is an hour ahead, so none falls due before the third registration, which must
  // find the energy at 0.
  empty.RechargeTimestamp = TimeUtils::GetCurrentTime().PlusSeconds(3600);
  ASSERT_TRUE(AccountManager::saveLocalGameUserData(empty));
  Register(40);
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  struct Expected {
    const char* went;
    int granted, cutAtCap;
  };
  // One row per registration, in the order made; the refused one is still journalled, with 0
  // granted.
  const Expected expected[] = {{"guestBucket", 14990, 0}, {"guestBucket", 10, 30}, {"notGranted", 0, 0}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i]["event"], "registration");
    EXPECT_EQ(lines[i]["account"], "guest");
    EXPECT_EQ(lines[i]["went"], expected[i].went) << i;
    EXPECT_EQ(lines[i]["granted"], expected[i].granted) << i;
    // A line without cutAtCap is read as 0.
    EXPECT_EQ(lines[i].value("cutAtCap", 0), expected[i].cutAtCap) << i;
  }
  EXPECT_EQ(lines[2]["reason"], "noEnergy");
  // The line carries the bucket's own SyncGUID, which links the registration to the batch it
  // joined.
  EXPECT_EQ(lines[0]["guid"], AccountManager::GetLocalPoints().SyncGUID.value_or(""));
}

TEST_F(PointsJournalServerTest, ASignedInRegistrationIsSentAndSettledAndADroppedGuestBucketIsNamed) {
  SignUp();
  // Limited to RegisterPoints and set after the sign-up. INTERNAL_ERROR leaves the batch in the
  // outbox, whereas GAME_DISABLED in the last test removes it.
  world_.Control("forceReply", {{"mode", "error"}, {"errorCode", "INTERNAL_ERROR"}, {"path", "api/user/RegisterPoints"}});
  Register(40);  // kept in the outbox
  const std::string kept = PointsOutbox::Current().Entries().at(0).Guid();
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  // Returns the first line with that event, or a null value if there is none, so the comparisons
  // below then fail rather than crash. It captures lines by reference.
  auto find = [&](const char* event) {
    for (const auto& line : lines)
      if (line["event"] == event) return line;
    return nlohmann::json();
  };
  EXPECT_EQ(lines[0]["event"], "sent");  // before its reply, and before its registration's line
  EXPECT_EQ(find("sent")["firstSend"], true);
  EXPECT_EQ(find("settled")["settlement"], "kept");
  EXPECT_EQ(find("settled")["code"], "INTERNAL_ERROR");
  EXPECT_EQ(find("registration")["went"], "outbox");
  EXPECT_EQ(find("registration")["account"], kEmail);
  EXPECT_EQ(find("registration")["granted"], 40);
  // One guid runs through the sent, settled and registration lines, so a batch can be followed
  // through the journal.
  for (const auto& line : lines) EXPECT_EQ(line["guid"], kept);

  // While points wait, the next registration joins the pending bucket.
  Register(25);
  // Only one line is new: joining the bucket sends nothing, so there is no sent or settled line
  // for the 25 points.
  lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3]["went"], "pendingBucket");
  EXPECT_EQ(lines[3]["granted"], 25);

  // A guest bucket still on the device when the account is removed is named as dropped.
  ASSERT_EQ(AccountManager::UpdateLocalPoints(70, false), PointsUpdateStatus::COMPLETED);
  AccountManager::RemoveAccount();
  lines = Lines();
  // Searches the whole journal, so it does not matter where among the other lines the removal
  // wrote this one.
  bool dropped = false;
  for (const auto& line : lines)
    if (line["event"] == "deleted" && line["bucket"] == "guestBucket" && line["points"] == 70) dropped = true;
  EXPECT_TRUE(dropped);
  // The raw text is searched instead of parsed fields, so a match under any key would be found.
  const std::string text = Text();
  EXPECT_EQ(text.find(kPassword), std::string::npos);
  EXPECT_EQ(text.find("vk_session"), std::string::npos);
}

TEST_F(PointsJournalServerTest, ARegistrationRefusedAtItsFirstReplySaysSo) {
  SignUp();
  world_.Control("forceReply", {{"mode", "error"}, {"errorCode", "GAME_DISABLED"}, {"path", "api/user/RegisterPoints"}});
  Register(40);
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2]["event"], "settled");
  EXPECT_EQ(lines[2]["settlement"], "refused");
  EXPECT_EQ(lines[2]["firstReply"], true);
  EXPECT_EQ(lines[2]["code"], "GAME_DISABLED");
  // A refused batch is not kept for another try, so nothing is left to resend at a later start.
  EXPECT_TRUE(PointsOutbox::Current().Entries().empty());
}
