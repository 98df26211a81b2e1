// E-mail sign-in on the device: the checks that answer before any request, the resend locks
// on the engine's clock, and the remembered credentials enciphered with the device key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <stdexcept>

#include "engine/FileIo.h"
#include "network/client/AccountManager.h"
#include "network/client/EmailAuthManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/LocalAccountData.h"
#include "network/client/PointsOutbox.h"
#include "network/client/StringCipher.h"
#include "network/client/TimeUtils.h"
#include "PackageTestFixture.h"

using namespace network;

namespace {

// Each test starts with its own manager and service on the package fixture. No test here supplies
// a server answer, so the cases rest on what the manager decides by itself before a request
// leaves.
class EmailAuthManagerTest : public testsupport::PackageTest {
 protected:
  // The code of a reply that came at once, or "<later>" when a request went out.
  std::string AtOnce(const std::function<void(EmailAuthManager::Reply)>& call) {
    std::optional<std::string> code;
    call([&code](const wire::AuthenticationResponse& r) { code = r.ErrorMessage.value_or("<none>"); });
    return code.value_or("<later>");
  }
  // Must stay declared before manager_: members are built in declaration order and destroyed in
  // reverse, and the manager is given this object's address.
  AuthenticationHTTPService service_;
  EmailAuthManager manager_{&service_};
};

}  // namespace

TEST_F(EmailAuthManagerTest, ConstructionWithoutAServiceIsRefused) {
  // A try block is used instead of EXPECT_THROW because the message is compared too. FAIL is
  // reached only if the constructor accepts the null pointer.
  try {
    EmailAuthManager manager(nullptr);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "AuthService cannot be null");
  }
}

// Inputs that are wrong in two ways pin the order of the checks. The first row has a bad address
// and a short password and must answer INVALID_EMAIL. Nine characters are refused and ten pass;
// the row with umlauts would pass if its 11 bytes were counted. The last two rows differ only in
// the repeated password's final digit.
TEST_F(EmailAuthManagerTest, TheDeviceChecksAnswerAtOnceInTheirOrder) {
  struct Row {
    const char* email;
    const char* password;
    const char* repeat;
    const char* code;
  } rows[] = {
      {"not an address", "short", "short", "INVALID_EMAIL"},
      {"a@vorlakin.test", "123456789", "123456789", "INVALID_PASSWORD"},
      {"a@vorlakin.test", "p\xC3\xA4ssw\xC3\xB6rd1", "p\xC3\xA4ssw\xC3\xB6rd1", "INVALID_PASSWORD"},  // 9 units, 11 bytes
      {"a@vorlakin.test", "1234567890", "1234567891", "INVALID_REPEAT_PASSWORD"},
      {"a@vorlakin.test", "1234567890", "1234567890", "<later>"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(AtOnce([&](auto cb) { manager_.SignUpWithEmail(row.email, row.password, row.repeat, cb); }), row.code)
        << row.email << " / " << row.password;
  // Both arguments are unacceptable, so this shows that sign-in looks at the address first as
  // well.
  EXPECT_EQ(AtOnce([&](auto cb) { manager_.SignInWithEmail("bad", "x", cb); }), "INVALID_EMAIL");
  EXPECT_EQ(AtOnce([&](auto cb) { manager_.SignInWithEmail("a@vorlakin.test", "x", cb); }), "INVALID_PASSWORD");
  // The code is tested before the e-mail.
  EXPECT_EQ(AtOnce([&](auto cb) { manager_.VerifyEmailAccount("bad", "12345", cb); }), "INVALID_CODE");
  // The same bad address as above, now with six digits: the code check passes and the address is
  // reached.
  EXPECT_EQ(AtOnce([&](auto cb) { manager_.VerifyEmailAccount("bad", "123456", cb); }), "INVALID_EMAIL");
  EXPECT_EQ(AtOnce([&](auto cb) { manager_.RequestResetPassword("bad", cb); }), "INVALID_EMAIL");
  EXPECT_EQ(AtOnce([&](auto cb) { manager_.RequestEmailVerification("bad", cb); }), "INVALID_EMAIL");
}

TEST_F(EmailAuthManagerTest, TheResendLockHoldsFiveMinutesOnTheEnginesClock) {
  EXPECT_TRUE(manager_.CanRequestPasswordReset());
  EXPECT_EQ(manager_.getSecondsUntilEmailVerification(), -1);
  // The lock is only a stored time, so writing the current time under the key has the effect of a
  // request just made. Before this the seconds getter gave -1, its value for no lock.
  EncryptedSave::secureSave(EncryptedSaveKeys::ResetPassword, TimeUtils::GetCurrentTime());
  EncryptedSave::secureSave(EncryptedSaveKeys::VerifyEmail, TimeUtils::GetCurrentTime());
  // 299 is accepted beside 300 so that a fraction lost in whole seconds does not fail the test.
  EXPECT_GE(manager_.getSecondsUntilEmailVerification(), 299);
  EXPECT_LE(manager_.getSecondsUntilEmailVerification(), 300);
  // 240 of the 300 seconds have passed, so both requests are still refused, each with a code of
  // its own.
  Engine().clock().Advance(std::chrono::minutes(4));
  EXPECT_EQ(AtOnce([&](auto cb) { manager_.RequestResetPassword("a@vorlakin.test", cb); }), "CANNOT_REQUEST_RESET_YET");
  EXPECT_EQ(AtOnce([&](auto cb) { manager_.RequestEmailVerification("a@vorlakin.test", cb); }),
            "CANNOT_REQUEST_VERIFICATION_YET");
  // 240 + 61 = 301 seconds, one past the end of the lock.
  Engine().clock().Advance(std::chrono::seconds(61));
  EXPECT_EQ(AtOnce([&](auto cb) { manager_.RequestResetPassword("a@vorlakin.test", cb); }), "<later>");
  // Still -1 although a request has just gone out: sending it does not by itself start a new lock.
  EXPECT_EQ(manager_.getSecondsUntilPasswordReset(), -1);
}

TEST_F(EmailAuthManagerTest, WithoutRememberedCredentialsNothingIsSent) {
  bool called = false;
  manager_.SignInWithEmailSilently([&](const std::optional<wire::AuthenticationResponse>& r) {
    called = true;
    EXPECT_FALSE(r);
  });
  EXPECT_TRUE(called);
  // Starts empty so that a callback that never ran fails the comparison just as a reply of true
  // would.
  std::optional<bool> signedOut;
  manager_.SignOutFromEmail([&](bool b) { signedOut = b; });
  EXPECT_EQ(signedOut, false);
}

TEST_F(EmailAuthManagerTest, CredentialsAreEncipheredWithTheDeviceKeyInAFileOfItsOwn) {
  const LocalAccountData data{std::string("a@vorlakin.test"), std::string("secret password 1")};
  ASSERT_TRUE(LocalAccountStore::Save(data));
  const std::string stored = EncryptedSave::Store().GetString(EncryptedSaveKeys::LocalAccountData);
  // The stored text must not open with the phrase that the other enciphered values share.
  EXPECT_FALSE(StringCipher::TryDecrypt(stored, StringCipher::passPhrase()));  // not the shared phrase
  const auto keyFile = dataDir_.Path() / LocalAccountStore::kDeviceKeyFile;
  struct stat st {};
  ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(engine::ReadWholeFile(keyFile).data.size(), 64u);
  // Fetching in a new run shows that the key file and the record together are enough to restore
  // the credentials.
  NewRun();
  EXPECT_EQ(LocalAccountStore::Fetch(), data);
  for (const auto& line : Engine().log().Lines()) EXPECT_EQ(line.text.find("secret password"), std::string::npos);
}

TEST_F(EmailAuthManagerTest, ARecordWrittenWithTheSharedPhraseIsReadOnceAndRewritten) {
  const LocalAccountData data{std::string("a@vorlakin.test"), std::string("old way password")};
  // secureSave enciphers with the shared phrase, so this plants a record in the older form, going
  // round LocalAccountStore::Save.
  ASSERT_TRUE(EncryptedSave::secureSave(EncryptedSaveKeys::LocalAccountData, data));
  // This fetch has a side effect the next check relies on: having read the old record, it stores
  // it again under the device key.
  EXPECT_EQ(LocalAccountStore::Fetch(), data);
  const std::string stored = EncryptedSave::Store().GetString(EncryptedSaveKeys::LocalAccountData);
  EXPECT_FALSE(StringCipher::TryDecrypt(stored, StringCipher::passPhrase()));
  NewRun();
  // By now the record is in the new form, so this second fetch takes the device key path and must
  // give the same data.
  EXPECT_EQ(LocalAccountStore::Fetch(), data);
  for (const auto& line : Engine().log().Lines()) EXPECT_EQ(line.text.find("old way password"), std::string::npos);
}
