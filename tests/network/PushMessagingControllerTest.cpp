// The push token: the SDK's check on a worker thread, the token handed over to the main thread
// (set for the run, announced, then stored enciphered), never logged; messages logged by
// sender; a failed check logged with its status; each run starting without a token.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestNetworkSettings.h"
#include "network/client/PushMessagingController.h"
#include "sdk/push/StandInPushMessaging.h"

using network::PushMessagingController;

namespace {
constexpr const char* kToken = "device-push-token-8c1f2e";

class PushMessagingControllerTest : public ::testing::Test {
 protected:
  PushMessagingControllerTest() {
    push_->SetRegistrationToken(kToken);
    engine_.emplace();
    engine::Stores::Open(storeDir_.Path());
  }
  ~PushMessagingControllerTest() override {
    engine_.reset();
  }
  // Returns once the SDK's check on the worker thread is done but before any frame, so a test can
  // look at the state before the main thread has taken the token.
  PushMessagingController* Start() {
    auto* c = engine::GameObject::Create("PackageRoot")->AddComponent<PushMessagingController>();
    push_->WaitForChecks();
    return c;
  }
  // Searches the captured lines of every level for the fragment, so a token logged at any level
  // would be found.
  bool Logged(const std::string& fragment) {
    for (const auto& line : engine_->log().Lines())
      if (line.text.find(fragment) != std::string::npos) return true;
    return false;
  }
  engine::TestEngine& Engine() { return *engine_; }

  testsupport::ScopedNetworkSettings settings_{testsupport::TestNetworkConfig()};
  std::shared_ptr<sdk::StandInPushMessaging> push_ = std::make_shared<sdk::StandInPushMessaging>();
  sdk::ScopedPushMessaging scoped_{push_};
  vktest::TempDir storeDir_;  // the device\'s stores, kept across runs
  std::optional<engine::TestEngine> engine_;
};
}  // namespace

TEST_F(PushMessagingControllerTest, TheTokenReachesThePackageOnTheMainThreadAndIsStoredAfterItsAnnouncement) {
  std::vector<std::string> seen;
  // Starts as true so that the check below also fails if the announcement never comes.
  bool storedWhenAnnounced = true;
  PushMessagingController::OnPushTokenReceived().Add([&](const std::string& t) {
    EXPECT_TRUE(Engine().IsMainThread());
    // The token for the run must already be set when the handlers are called, though it is not
    // stored yet.
    EXPECT_EQ(PushMessagingController::PushToken(), t);
    storedWhenAnnounced = PushMessagingController::HasPushToken();
    seen.push_back(t);
  });
  auto* controller = Start();
  EXPECT_EQ(PushMessagingController::PushToken(), "") << "nothing before the main thread takes it";
  EXPECT_FALSE(PushMessagingController::HasPushToken());
  EXPECT_NE(controller->messagingApp(), nullptr);
  Engine().Step();
  EXPECT_EQ(seen, std::vector<std::string>{kToken});
  EXPECT_FALSE(storedWhenAnnounced);
  // PushToken() gives the token of this run, GetPushToken() the stored one after deciphering; the
  // raw stored text must differ from the token.
  EXPECT_EQ(PushMessagingController::GetPushToken(), kToken);
  EXPECT_NE(engine::Stores::Prefs().GetString("fcm_token"), kToken) << "enciphered";
  EXPECT_FALSE(Logged(kToken));
}

TEST_F(PushMessagingControllerTest, ANewTokenFromAnSdkThreadReplacesTheOldAndIsNeverLogged) {
  Start();
  Engine().Step();
  std::thread sdkThread([&] { push_->DeliverToken("rotated-token-77aa"); });
  // Joining first makes sure the delivery is complete. The old token seen next is then due to the
  // frame not yet stepped, not to a slow thread.
  sdkThread.join();
  EXPECT_EQ(PushMessagingController::PushToken(), kToken);
  Engine().Step();
  EXPECT_EQ(PushMessagingController::PushToken(), "rotated-token-77aa");
  EXPECT_EQ(PushMessagingController::GetPushToken(), "rotated-token-77aa");
  EXPECT_FALSE(Logged("rotated-token-77aa"));
  EXPECT_FALSE(Logged(kToken));
}

TEST_F(PushMessagingControllerTest, MessagesAreLoggedBySenderOnTheMainThread) {
  Start();
  std::thread sdkThread([&] { push_->DeliverMessage({"quosa-sender", "m-1", {{"secret", "x"}}}); });
  sdkThread.join();
  // The message has been delivered but is logged only when the main thread takes it in the next
  // frame.
  EXPECT_FALSE(Logged("Received a new message from:"));
  Engine().Step();
  EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Info, "Received a new message from: quosa-sender"));
}

TEST_F(PushMessagingControllerTest, AFailedCheckIsLoggedWithItsStatusAndBringsNoToken) {
  // Must be set before Start(), which runs the check and waits for its end.
  push_->SetDependencyStatus(sdk::PushDependencyStatus::UnavailableUpdateRequired);
  auto* controller = Start();
  Engine().StepFrames(3);
  EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Error, "UnavailableUpdateRequired"));
  // After a failed check the controller does not subscribe to the SDK at all, so no later token or
  // message could reach it.
  EXPECT_EQ(push_->TokenHandlerCount(), 0u);
  EXPECT_EQ(push_->MessageHandlerCount(), 0u);
  EXPECT_EQ(controller->messagingApp(), nullptr);
  EXPECT_EQ(PushMessagingController::PushToken(), "");
  EXPECT_FALSE(PushMessagingController::GetPushToken()) << "none received, none stored";
}

TEST_F(PushMessagingControllerTest, ADestroyedControllerTakesNoMoreTokens) {
  auto* controller = Start();
  Engine().Step();
  engine::Destroy(controller->gameObject());
  Engine().Step();
  // The handlers must be gone with the controller, or the SDK would call into a destroyed object.
  // The delivery that follows therefore leaves the last token unchanged.
  EXPECT_EQ(push_->TokenHandlerCount(), 0u);
  push_->DeliverToken("after-the-end");
  Engine().Step();
  EXPECT_EQ(PushMessagingController::PushToken(), kToken);
}

TEST_F(PushMessagingControllerTest, EachRunStartsWithoutATokenWhileTheStoredOneStays) {
  Start();
  Engine().Step();
  // Ends the first run completely before the next engine is made. The new run opens the same
  // directory, so the stored token survives, while the token of the run and the subscribers to its
  // announcement are cleared.
  engine_.reset();
  engine_.emplace();
    engine::Stores::Open(storeDir_.Path());
  EXPECT_EQ(PushMessagingController::PushToken(), "");
  EXPECT_TRUE(PushMessagingController::OnPushTokenReceived().Empty());
  EXPECT_EQ(PushMessagingController::GetPushToken(), kToken);
  PushMessagingController::DeletePushToken();
  EXPECT_FALSE(PushMessagingController::HasPushToken());
}

TEST_F(PushMessagingControllerTest, AStoredTokenThatCannotBeReadIsNone) {
  engine::Stores::Prefs().SetString("fcm_token", "not enciphered");
  // HasPushToken() tells only that something is stored. GetPushToken() has to decipher it, and
  // gives an empty result when that fails instead of returning the raw text.
  EXPECT_TRUE(PushMessagingController::HasPushToken());
  EXPECT_FALSE(PushMessagingController::GetPushToken());
}
