// The push-messaging stand-in: the dependency check on a pool thread with its scripted status,
// the default app only after a passed check, the registration token for each new listener,
// and tokens and messages delivered from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/TestEngine.h"
#include "sdk/push/StandInPushMessaging.h"

using sdk::PushDependencyStatus;
using sdk::StandInPushMessaging;

namespace {
struct Seen {
  std::mutex mutex;
  std::vector<std::string> tokens;
  std::vector<std::thread::id> threads;
  void Add(const std::string& t) {
    std::lock_guard lock(mutex);
    tokens.push_back(t);
    threads.push_back(std::this_thread::get_id());
  }
};
}  // namespace

TEST(StandInPushMessagingTest, ChecksOnAPoolThreadAndReportsTheScriptedStatus) {
  struct Case {
    PushDependencyStatus status;
    bool app;
  };
  for (const Case c : {Case{PushDependencyStatus::Available, true}, Case{PushDependencyStatus::UnavailableMissing, false},
                       Case{PushDependencyStatus::UnavailableUpdateRequired, false}}) {
    SCOPED_TRACE(sdk::PushDependencyStatusName(c.status));
    engine::TestEngine engine;
    StandInPushMessaging push;
    push.SetDependencyStatus(c.status);
    std::atomic<int> calls{0};
    // This starts true and the status below starts outside the table, so a callback that never ran
    // cannot satisfy the expectations.
    std::atomic<bool> onMain{true};
    PushDependencyStatus got = PushDependencyStatus::UnavailableOther;
    push.CheckDependenciesAsync([&](PushDependencyStatus s) {
      got = s;
      onMain = engine.IsMainThread();
      ++calls;
    });
    // The callback writes locals of this loop pass by reference, one of them not atomic, so the
    // wait must come before they are read or go out of scope.
    push.WaitForChecks();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, c.status);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(push.ChecksStarted(), 1);
    EXPECT_EQ(push.DefaultApp() != nullptr, c.app);
  }
}

TEST(StandInPushMessagingTest, ANewTokenListenerGetsTheRegistrationOnlyAfterAPassedCheck) {
  engine::TestEngine engine;
  StandInPushMessaging push;
  push.SetRegistrationToken("device-token-1");
  Seen before, after;
  push.AddTokenReceived([&](const std::string& t) { before.Add(t); });
  EXPECT_TRUE(before.tokens.empty()) << "no registration before the check";

  // No status is scripted here, so the test relies on the check passing by default. Listening from
  // inside the callback means the check's result is already known when the listener is added.
  push.CheckDependenciesAsync([&](PushDependencyStatus) {
    push.AddTokenReceived([&](const std::string& t) { after.Add(t); });
  });
  push.WaitForChecks();
  ASSERT_EQ(after.tokens, std::vector<std::string>{"device-token-1"});
  EXPECT_NE(after.threads[0], std::this_thread::get_id()) << "reported on the thread that listened";

  StandInPushMessaging silent;
  // With no token set, a passed check has nothing to report to a new listener.
  silent.SetRegistrationToken(std::nullopt);
  Seen none;
  silent.CheckDependenciesAsync([&](PushDependencyStatus) { silent.AddTokenReceived([&](auto& t) { none.Add(t); }); });
  silent.WaitForChecks();
  EXPECT_TRUE(none.tokens.empty());
}

TEST(StandInPushMessagingTest, TheDefaultTokenIsRandomPerDevice) {
  StandInPushMessaging a, b;
  ASSERT_TRUE(a.RegistrationToken() && b.RegistrationToken());
  EXPECT_NE(*a.RegistrationToken(), *b.RegistrationToken());
  EXPECT_GT(a.RegistrationToken()->size(), 40u);
}

TEST(StandInPushMessagingTest, TokensAndMessagesFromAnotherThreadReachTheListenersStillAdded) {
  StandInPushMessaging push;
  Seen tokens;
  std::vector<std::string> senders;
  auto keep = push.AddTokenReceived([&](const std::string& t) { tokens.Add(t); });
  auto gone = push.AddTokenReceived([&](const std::string&) { ADD_FAILURE() << "a removed listener ran"; });
  // This list has no lock: the other thread fills it and the test reads it after the join.
  push.AddMessageReceived([&](const sdk::PushMessage& m) { senders.push_back(m.from); });
  push.RemoveTokenReceived(gone);
  EXPECT_EQ(push.TokenHandlerCount(), 1u);

  std::thread sdkThread([&] {
    push.DeliverToken("rotated-token");
    push.DeliverMessage({"sender-42", "m1", {{"k", "v"}}});
  });
  sdkThread.join();
  EXPECT_EQ(tokens.tokens, std::vector<std::string>{"rotated-token"});
  EXPECT_NE(tokens.threads[0], std::this_thread::get_id());
  EXPECT_EQ(senders, std::vector<std::string>{"sender-42"});
  // Delivering a token also replaces the stored registration token.
  EXPECT_EQ(push.RegistrationToken(), "rotated-token");

  // With the last listener removed, the next delivery must leave the count at one.
  push.RemoveTokenReceived(keep);
  push.DeliverToken("later");
  EXPECT_EQ(tokens.tokens.size(), 1u);
}
