// User names, referrals and account deletion through the package's request layer. The two
// profile calls send the enciphered text itself, not JSON.
#include <gtest/gtest.h>

#include "tests/support/ServerTestSupport.h"
#include "wire/UserRecords.h"

namespace {

using wire::UserResponse;
using servertest::SignIn;
using servertest::SignUp;
using servertest::Code;
using servertest::TestClient;
using servertest::TestWorld;

// The text goes out as it is, without JSON quoting, and the reply is read as a UserResponse whose
// ErrorMessage the tests compare by code.
UserResponse SetText(TestClient& client, const char* path, const std::string& text) {
  return network::ToCodedResponse<UserResponse>(client.Post(path, text));
}

TEST(ServerProfileTest, UserNames) {
  TestWorld world;
  TestClient alice, bob;
  ASSERT_TRUE(SignUp(alice, "alice@example.com").Succeeded);
  ASSERT_TRUE(SignUp(bob, "bob@example.com").Succeeded);
  struct Case {
    std::string name;
    const char* code;
  };
  // The valid name must stay last, because a name can be set once and later rows would get
  // USERNAME_ALREADY_SET. Its success also shows that the four refusals before it did not use up
  // that one chance.
  for (const Case& c : {Case{"abc", "INVALID_USERNAME"}, Case{"waytoolongname1", "INVALID_USERNAME"},
                        Case{"has space", "INVALID_USERNAME"}, Case{"\"quoted\"", "INVALID_USERNAME"},
                        Case{"Ali.ce_01", "<none>"}})
    EXPECT_EQ(Code(SetText(alice, "api/user/setUsername", c.name).ErrorMessage), c.code) << c.name;
  // Reads the name back in a separate request, so it must have been stored with its case kept.
  auto current = alice.GetRecord<UserResponse>("api/user/currentUser");
  EXPECT_EQ(current.User->Username, "Ali.ce_01");
  EXPECT_EQ(Code(SetText(alice, "api/user/setUsername", "another1").ErrorMessage), "USERNAME_ALREADY_SET");
  // Names are compared without regard to case, so ALI.CE_01 collides with Ali.ce_01.
  EXPECT_EQ(Code(SetText(bob, "api/user/setUsername", "ALI.CE_01").ErrorMessage), "USERNAME_TAKEN");
  TestClient nobody;
  EXPECT_EQ(Code(SetText(nobody, "api/user/setUsername", "freename").ErrorMessage), "USER_NOT_SIGNED_IN");
}

TEST(ServerProfileTest, Referrals) {
  TestWorld world;
  TestClient alice, bob;
  ASSERT_TRUE(SignUp(alice, "alice@example.com").Succeeded);
  ASSERT_TRUE(SignUp(bob, "bob@example.com").Succeeded);
  ASSERT_TRUE(SetText(alice, "api/user/setUsername", "alice_1").Succeeded);
  ASSERT_TRUE(SetText(bob, "api/user/setUsername", "bobby_2").Succeeded);
  struct Case {
    std::string name;
    const char* code;
  };
  // Three different reasons: a malformed name, the caller's own name in another case, and a
  // well-formed name that no account has. None of them uses up the one referral.
  for (const Case& c : {Case{"x", "INVALID_REFERRAL"}, Case{"BOBBY_2", "SELF_REFERRAL_ERROR"},
                        Case{"nobody_9", "INVALID_REFERRAL_REQUESTED"}})
    EXPECT_EQ(Code(SetText(bob, "api/user/setReferral", c.name).ErrorMessage), c.code) << c.name;
  auto referred = SetText(bob, "api/user/setReferral", "Alice_1");
  ASSERT_TRUE(referred.Succeeded) << Code(referred.ErrorMessage);
  // The reply gives the referrer's name as that account spells it, not as it was typed.
  EXPECT_EQ(referred.User->InvitedBy, "alice_1");
  EXPECT_EQ(Code(SetText(bob, "api/user/setReferral", "alice_1").ErrorMessage), "REFERRAL_ALREADY_SET");
  // One referral is counted, so the repeated attempt added nothing.
  EXPECT_EQ(alice.GetRecord<UserResponse>("api/user/currentUser").User->NumberOfRefferals, 1);
}

TEST(ServerProfileTest, DeletionRemovesTheAccountAndItsSessions) {
  TestWorld world;
  TestClient phone, tablet;
  ASSERT_TRUE(SignUp(phone, "gone@example.com").Succeeded);
  // A second session on the same account, to show below that a deletion made on one device also
  // signs out the other.
  ASSERT_TRUE(SignIn(tablet, "gone@example.com").Succeeded);
  ASSERT_TRUE(SetText(phone, "api/user/setUsername", "goner_1").Succeeded);
  // Gives the ledger an entry, without which the empty ledger checked after the deletion would
  // prove nothing.
  ASSERT_TRUE(phone.PostRecord<UserResponse>("api/user/RegisterPoints", servertest::Batch("gone@example.com", 5, false, 1))
                  .Succeeded);

  wire::DeleteAccountDTO body;
  // The body must name the session's own account. A valid session with another address is refused
  // and the account stays, so the next attempt can still delete it.
  body.UserEmail = "someone@example.com";
  EXPECT_EQ(Code(phone.PostRecord<UserResponse>("api/user/deleteAccount", body).ErrorMessage), "INCORRECT_ACCOUNT");
  // The address is matched without regard to case.
  body.UserEmail = "GONE@example.com";
  EXPECT_TRUE(phone.PostRecord<UserResponse>("api/user/deleteAccount", body).Succeeded);
  EXPECT_EQ(Code(tablet.GetRecord<UserResponse>("api/user/currentUser").ErrorMessage), "USER_NOT_SIGNED_IN");
  auto state = world.ControlGet("state");
  EXPECT_EQ(state["users"].size(), 0u);
  EXPECT_EQ(state["ledger"].size(), 0u);
  EXPECT_EQ(state["sessions"], 0);
  // The address and the name are free again.
  TestClient again;
  // Uses a client with no earlier session. A leftover record of the address or of the name would
  // make one of these two calls fail.
  ASSERT_TRUE(SignUp(again, "gone@example.com").Succeeded);
  EXPECT_TRUE(SetText(again, "api/user/setUsername", "goner_1").Succeeded);
}

}  // namespace
