// Google and Facebook sign-in on the device, with the SDK stand-ins scripted: what ends before
// any request (a cancel, a declined login, no stored login, an empty token), the single-use
// callback lists, the Facebook initialisation (at once when ready, ended after 10 s of real
// time when it never answers) and the time scale under the SDK's screens.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Time.h"
#include "engine/net/HttpClient.h"
#include "network/client/ProviderAuthManager.h"
#include "sdk/signin/StandInFacebookLogin.h"
#include "sdk/signin/StandInGoogleSignIn.h"
#include "PackageTestFixture.h"

using namespace network;

namespace {

// The manager's constructor throws without a Google web client id, so the fixture installs these
// settings before a test builds one.
NetworkConfig WithClientIds() {
  NetworkConfig c = testsupport::TestNetworkConfig();
  c.googleWebClientId = "client.vorlakin.test";
  c.facebookAppId = "42";
  return c;
}

// A Google SDK whose sign-in succeeds without an ID token.
class TokenlessGoogle : public sdk::StandInGoogleSignIn {
 public:
  // Completes before it returns, without waiting for a frame. The user has an id but no ID token
  // is set, and the manager must treat that success as a failed sign-in.
  void SignIn(Completion completion) override {
    sdk::GoogleSignInResult result;
    result.status = sdk::GoogleSignInStatus::Succeeded;
    result.user.UserId = "1";
    completion(result);
  }
};

class ProviderAuthManagerTest : public testsupport::PackageTest {
 protected:
  std::string Code(const std::function<void(ProviderAuthManager::Reply)>& call, int frames = 3) {
    std::optional<std::string> code;
    call([&](const wire::AuthenticationResponse& r) { code = r.ErrorMessage.value_or("<none>"); });
    Engine().StepFrames(frames);
    return code.value_or("<none yet>");
  }
  testsupport::ScopedNetworkSettings ids_{WithClientIds()};
  std::shared_ptr<sdk::StandInGoogleSignIn> google_ = std::make_shared<sdk::StandInGoogleSignIn>("key");
  std::shared_ptr<sdk::StandInFacebookLogin> facebook_ = std::make_shared<sdk::StandInFacebookLogin>("key");
  sdk::ScopedGoogleSignIn scopedGoogle_{google_};
  sdk::ScopedFacebookLogin scopedFacebook_{facebook_};
  AuthenticationHTTPService service_;
};

}  // namespace

TEST_F(ProviderAuthManagerTest, ConstructionIsRefusedWithoutAServiceOrAGoogleWebClientId) {
  try {
    ProviderAuthManager manager(nullptr);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "AuthService cannot be null");
  }
  // Covers the fixture's settings for the rest of the test. The service is now valid, so only the
  // absent client id can cause the refusal.
  testsupport::ScopedNetworkSettings noId{testsupport::TestNetworkConfig()};
  try {
    ProviderAuthManager manager(&service_);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Google Web client Id cannot be null or empty");
  }
}

TEST_F(ProviderAuthManagerTest, InitialisationConfiguresGoogleAndAnswersOnceFacebookIsReady) {
  ProviderAuthManager manager(&service_);
  int ready = 0;
  manager.Initialize([&] { ++ready; });
  ASSERT_NE(google_->Configuration(), nullptr);
  EXPECT_EQ(google_->Configuration()->WebClientId, "client.vorlakin.test");
  EXPECT_TRUE(google_->Configuration()->RequestEmail);
  EXPECT_TRUE(google_->Configuration()->RequestIdToken);
  EXPECT_FALSE(google_->Configuration()->UseGameSignIn);
  // Google is configured within the call itself, while the Facebook part needs frames before the
  // caller is answered.
  EXPECT_EQ(ready, 0);
  Engine().StepFrames(2);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(facebook_->AppId(), "42");
  EXPECT_EQ(facebook_->Activations(), 1);

  // Already initialised: activated (a failed activation is ignored) and answered at once.
  facebook_->SetActivationFails(true);
  ProviderAuthManager again(&service_);
  again.Initialize([&] { ++ready; });
  // No frame was stepped since the call, so the second manager answered before Initialize
  // returned.
  EXPECT_EQ(ready, 2);
  // The count includes the attempt that was scripted to fail.
  EXPECT_EQ(facebook_->Activations(), 2);
}

TEST_F(ProviderAuthManagerTest, AFacebookInitialisationThatNeverAnswersEndsAfterTenSecondsOfRealTime) {
  facebook_->SetInitAnswers(false);
  ProviderAuthManager manager(&service_);
  int ready = 0;
  manager.Initialize([&] { ++ready; });
  engine::Time::SetTimeScale(0);  // as under the SDK's screens: game time stands still
  // 90 frames of 0.1 s make 9 s, still short of the limit. The 11 frames after them bring the
  // total to 10.1 s, just past it.
  Engine().StepFrames(9 * 10, 0.1);
  EXPECT_EQ(ready, 0);
  Engine().StepFrames(11, 0.1);
  EXPECT_EQ(ready, 1);
  // Another 20 s pass to show that the ended wait does not call back a second time.
  Engine().StepFrames(200, 0.1);
  EXPECT_EQ(ready, 1);
}

TEST_F(ProviderAuthManagerTest, OutcomesThatEndOnTheDeviceMakeNoRequest) {
  ProviderAuthManager manager(&service_);
  manager.Initialize([] {});
  Engine().StepFrames(2);
  google_->QueueOutcome(sdk::StandInGoogleSignIn::Cancel());
  EXPECT_EQ(Code([&](auto cb) { manager.SignInWithGoogle(cb); }), "G_COULD_NOT_SIGNIN");
  google_->QueueOutcome(sdk::StandInGoogleSignIn::Fault());
  EXPECT_EQ(Code([&](auto cb) { manager.LinkGoogleSignIn(cb); }), "G_COULD_NOT_SIGNIN");
  // A failed link must also clear the linking flag, or the manager would still report a link in
  // progress.
  EXPECT_FALSE(manager.isLinkingGoogleAccount());
  facebook_->QueueOutcome(sdk::StandInFacebookLogin::Decline());
  EXPECT_EQ(Code([&](auto cb) { manager.SignInWithFacebook(cb); }), "FB_COULD_NOT_LOGIN");
  facebook_->QueueOutcome(sdk::StandInFacebookLogin::Error());
  EXPECT_EQ(Code([&](auto cb) { manager.LinkFacebookSignIn(cb); }), "FB_COULD_NOT_LOGIN");
  // Nothing is queued for the silent login: with no stored login it fails by itself, under a code
  // of its own.
  EXPECT_EQ(Code([&](auto cb) { manager.SignInWithFacebookSilently(cb); }), "UNKNOWN_SILENT_FB_ERROR");

  TokenlessGoogle tokenless;
  sdk::ScopedGoogleSignIn scoped(std::shared_ptr<sdk::IGoogleSignIn>(&tokenless, [](auto*) {}));
  ProviderAuthManager withoutToken(&service_);
  EXPECT_EQ(Code([&](auto cb) { withoutToken.SignInWithGoogle(cb); }), "G_COULD_NOT_SIGNIN");
  // Checked once at the end, so it covers each attempt above.
  EXPECT_EQ(engine::HttpClient::Instance().Pending(), 0u);
}

TEST_F(ProviderAuthManagerTest, TwoSignInsBackToBackBothGetTheFirstOutcomeAndTheSecondFindsAnEmptyList) {
  ProviderAuthManager manager(&service_);
  google_->QueueOutcome(sdk::StandInGoogleSignIn::Cancel());
  google_->QueueOutcome(sdk::StandInGoogleSignIn::Fault());
  std::vector<std::string> answers;
  // Both calls are made before any frame, so both callbacks are in the list when the first outcome
  // arrives. That outcome answers them in order and empties the list; the second outcome then
  // finds nobody to call, which leaves two answers and not more.
  manager.SignInWithGoogle([&](const wire::AuthenticationResponse& r) { answers.push_back("1:" + *r.ErrorMessage); });
  manager.SignInWithGoogle([&](const wire::AuthenticationResponse& r) { answers.push_back("2:" + *r.ErrorMessage); });
  Engine().StepFrames(3);
  EXPECT_EQ(answers, (std::vector<std::string>{"1:G_COULD_NOT_SIGNIN", "2:G_COULD_NOT_SIGNIN"}));
}

TEST_F(ProviderAuthManagerTest, GameTimeStandsStillWhileTheFacebookScreensCoverTheGame) {
  ProviderAuthManager manager(&service_);
  manager.Initialize([] {});
  Engine().StepFrames(2);
  facebook_->QueueOutcome(sdk::StandInFacebookLogin::Decline());
  std::optional<float> scaleWhileCovered;
  manager.SignInWithFacebook([](const wire::AuthenticationResponse&) {});
  Engine().StepFrames(1);
  // The first login has ended, and the time scale must be back at 1 before the second one starts.
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  // Covered between the login's start and its answer.
  facebook_->QueueOutcome(sdk::StandInFacebookLogin::Decline());
  manager.SignInWithFacebook([&](const wire::AuthenticationResponse&) {});
  // Read before any frame is stepped, while the login is still unanswered. A later reading would
  // find the scale restored.
  scaleWhileCovered = engine::Time::timeScale();
  Engine().StepFrames(2);
  EXPECT_EQ(scaleWhileCovered, 0.0f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}
