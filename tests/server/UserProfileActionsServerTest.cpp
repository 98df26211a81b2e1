// The user controller's profile actions against the stand-in server: the user name and the
// referral with the popup of every reply, and the account deletion, which cancels the
// device's notifications, wipes the preference store, keeps other accounts' outbox entries
// and leaves the device as a fresh guest.
#include <gtest/gtest.h>

#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/NotificationController.h"
#include "sdk/notifications/StandInLocalNotifications.h"
#include "tests/support/PackageHarness.h"
#include "tests/support/TempDir.h"

using namespace network;

namespace {

// The account that the fixture signs up. The deletion test also uses it in another letter case, so
// keep letters in it.
constexpr const char* kEmail = "profile@vorlakin.test";
constexpr const char* kPassword = "correct horse battery";

class UserProfileActionsServerTest : public ::testing::Test {
 protected:
  // EXPECT is used because gtest's fatal assertions need a function that returns void, which a
  // constructor is not.
  UserProfileActionsServerTest() { EXPECT_TRUE(device_.SignUp(kEmail, kPassword).Succeeded); }

  // What the callback delivered. calls is a count and not a flag, so a callback that fires twice
  // can be told from one that fires once.
  struct Answer {
    int calls = 0;
    bool succeeded = false;
    std::optional<wire::User> user;
  };
  // Sends a user name, or a referral when the flag is set, and waits for the first callback. The
  // callback holds its own shared_ptr to the answer, so a further call after this method returns
  // still has a valid object to write to.
  std::shared_ptr<Answer> Name(const std::string& name, bool referral) {
    auto a = std::make_shared<Answer>();
    auto done = [a](bool ok, const std::optional<wire::User>& u) {
      ++a->calls;
      a->succeeded = ok;
      a->user = u;
    };
    if (referral) device_.User().setReferral(name, done);
    else device_.User().setUsername(name, done);
    EXPECT_TRUE(device_.Await([&] { return a->calls > 0; }));
    return a;
  }

  vktest::TempDir dataDir_;
  servertest::TestWorld world_;
  std::shared_ptr<sdk::StandInLocalNotifications> notices_ = std::make_shared<sdk::StandInLocalNotifications>();
  sdk::ScopedLocalNotifications scopedNotices_{notices_};
  servertest::PackageHarness device_{world_, dataDir_.Path()};
};

// One refusal and its popup. bodyStart is only the opening of the text, so the rest of a long
// message can change without touching the row.
struct CodeRow {
  const char* code;
  const char* title;
  const char* bodyStart;
};

}  // namespace

TEST_F(UserProfileActionsServerTest, EveryUserNameReplyShowsItsPopupAndASuccessKeepsTheGameData) {
  const CodeRow rows[] = {
      {"INVALID_USERNAME", "Username is invalid", "Usernames are between 6 and 12"},
      {"USERNAME_ALREADY_SET", "Username already set", "You have already created your username."},
      {"USERNAME_TAKEN", "Username already taken", "The username you have typed already belongs"},
      {"USER_NOT_SIGNED_IN", "Oops..", "You must be signed in"},
      {"INCORRECT_ACCOUNT", "Oops..", "An unknown error occurred while processing your request."},
  };
  for (const auto& row : rows) {
    // Emptied for each row, so the size of 1 below counts this reply's popup alone.
    device_.popups.clear();
    world_.Control("forceReply", {{"mode", "error"}, {"path", "api/user/setUsername"}, {"errorCode", row.code}});
    auto a = Name("player_one", false);
    EXPECT_EQ(a->calls, 1);
    EXPECT_FALSE(a->succeeded);
    EXPECT_FALSE(a->user);
    ASSERT_EQ(device_.popups.size(), 1u) << row.code;
    EXPECT_EQ(device_.popups[0].title, row.title) << row.code;
    // rfind with position 0 can match only at the start, so a result of 0 means that the body
    // begins with bodyStart.
    EXPECT_EQ(device_.popups[0].body.rfind(row.bodyStart, 0), 0u) << row.code << ": " << device_.popups[0].body;
    EXPECT_EQ(device_.popups[0].icon, "NONE");
  }
  // An empty reply carries no error code to look up, and it must end in the general popup,
  // compared here in full.
  world_.Control("forceReply", {{"mode", "empty"}, {"path", "api/user/setUsername"}});
  device_.popups.clear();
  EXPECT_FALSE(Name("player_one", false)->succeeded);
  ASSERT_EQ(device_.popups.size(), 1u);
  EXPECT_EQ(device_.popups[0].body, "An unknown error occurred while processing your request. Please try again later.");

  auto earned = device_.Earn(10);
  ASSERT_TRUE(device_.Await([&] { return earned->calls > 0; }));
  ASSERT_TRUE(earned->registered);
  // Taken after 10 points were registered, so the comparison below works on game data that has
  // been in use. Setting a name must update the saved account without losing it.
  const auto before = AccountManager::GetAccount()->gameData;
  device_.popups.clear();
  auto ok = Name("Player.One", false);  // a point passes, though the message names only '-' and '_'
  EXPECT_TRUE(ok->succeeded);
  ASSERT_TRUE(ok->user);
  EXPECT_EQ(ok->user->Username.value_or(""), "Player.One");
  EXPECT_EQ(AccountManager::GetAccount()->Username.value_or(""), "Player.One");
  EXPECT_EQ(AccountManager::GetAccount()->gameData, before);
  EXPECT_TRUE(device_.popups.empty());
  EXPECT_EQ(device_.ServerUser(kEmail)["username"], "Player.One");
}

TEST_F(UserProfileActionsServerTest, EveryReferralReplyShowsItsPopupAndASuccessRefreshesTheDisplay) {
  // A second client, independent of the device, owns the name the_friend, so the unforced referral
  // below has a real user to find.
  servertest::TestClient other;
  ASSERT_TRUE(servertest::SignUp(other, "friend@vorlakin.test").Succeeded);
  ASSERT_TRUE(other.Post("api/user/setUsername", "the_friend").kind == ServiceReply::Kind::Text);
  const CodeRow rows[] = {
      {"SELF_REFERRAL_ERROR", "Oops..", "You cannot use your own username as your referral."},
      {"REFERRAL_ALREADY_SET", "Referral already set", "You have already set your referral."},
      {"INVALID_REFERRAL_REQUESTED", "User not found", "The requested referral user does not exist."},
      {"INVALID_REFERRAL", "Invalid referral username", "Usernames are between 6 and 12"},
      {"USER_NOT_SIGNED_IN", "Oops..", "You must be signed in"},
      {"GAME_DISABLED", "Oops..", "An unknown error occurred while processing your request."},
  };
  for (const auto& row : rows) {
    device_.popups.clear();
    world_.Control("forceReply", {{"mode", "error"}, {"path", "api/user/setReferral"}, {"errorCode", row.code}});
    auto a = Name("the_friend", true);
    EXPECT_EQ(a->calls, 1);
    EXPECT_FALSE(a->succeeded);
    ASSERT_EQ(device_.popups.size(), 1u) << row.code;
    EXPECT_EQ(device_.popups[0].title, row.title) << row.code;
    EXPECT_EQ(device_.popups[0].body.rfind(row.bodyStart, 0), 0u) << row.code << ": " << device_.popups[0].body;
  }
  device_.popups.clear();
  // The new account has 0 points, so a leftover 0 would look like a refresh. Starting from -1
  // makes the 0 below prove that the display was called.
  device_.shown = -1;
  auto ok = Name("THE_FRIEND", true);
  EXPECT_TRUE(ok->succeeded);
  EXPECT_TRUE(device_.popups.empty());
  EXPECT_EQ(device_.shown, 0);  // the points display ran
  // THE_FRIEND was sent, yet the server holds the_friend: the lookup ignores letter case and the
  // owner's spelling is stored.
  EXPECT_EQ(device_.ServerUser(kEmail)["invitedBy"], "the_friend");
  // A second one is the server's refusal.
  EXPECT_FALSE(Name("the_friend", true)->succeeded);
  // The list was cleared before the successful referral, which added nothing, so this one popup
  // belongs to the second attempt.
  ASSERT_EQ(device_.popups.size(), 1u);
  EXPECT_EQ(device_.popups[0].title, "Referral already set");
}

TEST_F(UserProfileActionsServerTest, ADeletionCancelsTheNotificationsWipesTheStoreAndKeepsOtherAccountsOutboxEntries) {
  NotificationController::ScheduleComeBackReminder();
  // Energy is lowered to 5 so that the recharge call has a reason to schedule its notice. Together
  // with the come-back reminder that makes the 2 pending notices.
  wire::GameUserData low = AccountManager::GuestDefault();
  low.EnergyCount = 5;
  AccountManager::UpdateEnergy(low);
  device_.User().setRechargeEnergyIfNecessary();  // the energy notice
  ASSERT_EQ(notices_->Pending().size(), 2u);
  // These 70 points are still in the store when the account is deleted. They must vanish with it
  // and not move to the outbox, which ends with one entry.
  ASSERT_EQ(AccountManager::UpdatePendingPoints(70, false), PointsUpdateStatus::COMPLETED);
  auto entry = [](const char* email, int n) {
    return OutboxEntry::Make(OutboxKind::Registration, servertest::Batch(email, 10, false, n), true);
  };
  ASSERT_TRUE(PointsOutbox::Current().Add(entry(kEmail, 1)));
  ASSERT_TRUE(PointsOutbox::Current().Add(entry("someone@vorlakin.test", 2)));
  // The same account in capitals. Of the three entries this one and the kEmail one must go, which
  // leaves 3 - 2 = 1.
  ASSERT_TRUE(PointsOutbox::Current().Add(entry("PROFILE@vorlakin.test", 3)));
  int signedOut = 0;
  // The check inside the handler fixes the order: the sign-in is already gone when
  // accountSignedOut runs.
  device_.User().accountSignedOut = [&] {
    ++signedOut;
    EXPECT_FALSE(AccountManager::hasActiveSignIn());
  };
  // Shows that the server has the account beforehand, so the null at the end is the deletion's
  // doing.
  ASSERT_FALSE(device_.ServerUser(kEmail).is_null());
  device_.shown = -1;
  std::optional<bool> deleted;
  device_.User().deleteAccount([&](bool ok) { deleted = ok; });
  ASSERT_TRUE(device_.Await([&] { return deleted.has_value(); }));
  EXPECT_TRUE(*deleted);
  EXPECT_EQ(signedOut, 1);
  EXPECT_TRUE(notices_->Pending().empty());
  EXPECT_EQ(notices_->CancelCalls().size(), 2u);
  // Goes through the whole key table, so a key added to kAll later is covered without a change
  // here.
  for (const auto& k : EncryptedSaveKeys::kAll) EXPECT_FALSE(EncryptedSave::hasKey(k.key)) << k.key;
  EXPECT_FALSE(AccountManager::hasActiveSignIn());
  EXPECT_EQ(device_.shown, 0);
  ASSERT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  EXPECT_EQ(PointsOutbox::Current().Entries()[0].Email(), "someone@vorlakin.test");
  EXPECT_TRUE(device_.ServerUser(kEmail).is_null());

  device_.NewRun();  // the next start finds neither a saved account nor guest data
  EXPECT_TRUE(AccountManager::isGuest());
  EXPECT_FALSE(AccountManager::hasLocalGameUserData());
  // The other account's entry outlives both the wipe and the restart, so its points can still be
  // sent.
  EXPECT_EQ(PointsOutbox::Current().Entries().size(), 1u);
  EXPECT_FALSE(device_.SilentSignIn());  // no remembered credentials
}

TEST_F(UserProfileActionsServerTest, ARefusedDeletionKeepsEverythingAndShowsItsPopupAfterTheCallback) {
  world_.Control("forceReply", {{"mode", "error"}, {"path", "api/user/deleteAccount"}, {"errorCode", "INCORRECT_ACCOUNT"}});
  std::vector<std::string> order;
  // Takes the place of the harness's popup handler, so that popups and the callback write to one
  // list and their order can be compared.
  device_.User().showInfo = [&](const UserController::InfoMessage& m) { order.push_back(m.title); };
  device_.User().deleteAccount([&](bool ok) { order.push_back(ok ? "true" : "false"); });
  ASSERT_TRUE(device_.Await([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"false", "Unexpected issue"}));
  EXPECT_TRUE(AccountManager::hasLocalAccountData());
  // A refusal must leave both the saved account and the live session, so the player can carry on
  // or try again.
  EXPECT_TRUE(AccountManager::hasActiveSignIn());
}
