// Local notifications of the package: one pending per topic, the come-back reminder set again
// at every start, the energy notice replaced by the later one, a service answering -1, and a
// stored identifier that cannot be read.
#include <gtest/gtest.h>

#include <optional>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestNetworkSettings.h"
#include "network/client/NotificationController.h"
#include "network/client/TimeUtils.h"
#include "sdk/notifications/StandInLocalNotifications.h"

using namespace std::chrono_literals;
using network::NotificationController;
using network::NotificationTopic;

namespace {
// Stands for one device. The identifiers kept by the controller live in storeDir_ and the
// service's pending list in file_, so Restart() can replace the engine and the service while both
// records stay.
class NotificationControllerTest : public ::testing::Test {
 protected:
  NotificationControllerTest() {
    engine_.emplace();
    engine::Stores::Open(storeDir_.Path());
  }
  ~NotificationControllerTest() override {
    // Ends the engine while the service and both directories still exist; the members are
    // destroyed only after this body.
    engine_.reset();
  }
  // A new run on the same device: the stores, the service's file and the clock carry over.
  void Restart() {
    // Read before the reset, which destroys the clock along with its engine.
    const auto now = engine_->clock().UtcNow();
    engine_.reset();
    engine_.emplace();
    engine::Stores::Open(storeDir_.Path());
    engine_->clock().Set(now);
    service_ = std::make_shared<sdk::StandInLocalNotifications>(file_);
    // Ends the scope of the old service and installs the new one, which reads the same file.
    scoped_.emplace(service_);
  }
  // A run's start: the controller's first frame.
  void Start() {
    engine::GameObject::Create("PackageRoot")->AddComponent<NotificationController>();
    // One step gives the new component its first frame, in which the reminder is scheduled.
    engine_->Step();
  }
  engine::TestEngine& Engine() { return *engine_; }
  std::optional<int> Stored(NotificationTopic topic) {
    // Identifiers are stored under the name of their topic; the result is empty when the topic has
    // none.
    return NotificationController::GetNotificationId(network::NotificationTopicName(topic));
  }

  testsupport::ScopedNetworkSettings settings_{testsupport::TestNetworkConfig()};
  vktest::TempDir dir_;
  std::filesystem::path file_ = dir_ / "local-notifications.json";
  vktest::TempDir storeDir_;  // the device\'s stores, kept across runs
  std::optional<engine::TestEngine> engine_;
  std::shared_ptr<sdk::StandInLocalNotifications> service_ = std::make_shared<sdk::StandInLocalNotifications>(file_);
  std::optional<sdk::ScopedLocalNotifications> scoped_{std::in_place, service_};
};
}  // namespace

// With the first start at hour 0, its reminder is due at hour 25. The second start at hour 10
// cancels it and sets one due at hour 35.
TEST_F(NotificationControllerTest, TwoStartsTenHoursApartLeaveOneReminderDueTwentyFiveHoursAfterTheSecond) {
  Start();
  const int first = *Stored(NotificationTopic::ReturnPlz);
  Engine().clock().Advance(10h);
  Restart();
  Start();
  const auto secondStart = Engine().clock().UtcNow();
  auto pending = service_->Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].title, "We miss you!");
  EXPECT_EQ(pending[0].text, "Come and start earning cash!");
  EXPECT_EQ(pending[0].due, secondStart + 25h);
  EXPECT_EQ(pending[0].repeat, std::chrono::milliseconds(24h));
  // The joined text is empty only if all three parts are.
  EXPECT_EQ(pending[0].smallIcon + pending[0].largeIcon + pending[0].customData, "");
  EXPECT_EQ(Stored(NotificationTopic::ReturnPlz), pending[0].id);
  // The identifier came from the stores, as the second run has no other knowledge of the first.
  EXPECT_EQ(service_->CancelCalls(), std::vector<int>{first});
}

TEST_F(NotificationControllerTest, TheEnergyNoticeScheduledTwiceLeavesTheLater) {
  const auto now = network::TimeUtils::GetCurrentTime();
  NotificationController::SendEnergyNotification(now.PlusSeconds(3600));
  NotificationController::SendEnergyNotification(now.PlusSeconds(7200));
  auto pending = service_->Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].title, "Energy refilled!");
  EXPECT_EQ(pending[0].text, "You can start playing again!");
  // The clock has not moved since `now` was taken, so 7200 seconds plus the extra one gives 7201.
  // The first notice, due at 3601, is gone.
  EXPECT_EQ(pending[0].due, Engine().clock().UtcNow() + 7201s) << "one second after the refill moment";
  EXPECT_FALSE(pending[0].repeat);
  EXPECT_EQ(Stored(NotificationTopic::Energy), pending[0].id);
  EXPECT_FALSE(Stored(NotificationTopic::ReturnPlz));
}

TEST_F(NotificationControllerTest, AServiceAnsweringMinusOneCancelsNothingNewAndKeepsTheStoredIds) {
  Start();
  NotificationController::SendEnergyNotification(network::TimeUtils::GetCurrentTime().PlusSeconds(60));
  const auto energy = Stored(NotificationTopic::Energy);
  const auto comeBack = Stored(NotificationTopic::ReturnPlz);
  ASSERT_TRUE(energy && comeBack);
  service_->FailScheduling(true);
  // Two rounds are needed: if the first stored the -1, it would show up as a cancelled identifier
  // only in the second.
  for (int i = 0; i < 2; ++i) {
    NotificationController::SendEnergyNotification(network::TimeUtils::GetCurrentTime().PlusSeconds(600));
    NotificationController::ScheduleComeBackReminder();
  }
  EXPECT_EQ(Stored(NotificationTopic::Energy), energy);
  EXPECT_EQ(Stored(NotificationTopic::ReturnPlz), comeBack);
  // Cancelling an old identifier again is allowed; any other number, -1 included, fails here.
  for (int id : service_->CancelCalls()) EXPECT_TRUE(id == *energy || id == *comeBack) << id;
}

TEST_F(NotificationControllerTest, AStoredIdentifierThatCannotBeReadIsNotCancelled) {
  for (const char* stored : {"plain text", "", "garbage=="}) {
    SCOPED_TRACE(stored);
    engine::Stores::Prefs().SetString("Energy", stored);
    NotificationController::SendEnergyNotification(network::TimeUtils::GetCurrentTime().PlusSeconds(60));
    EXPECT_TRUE(service_->CancelCalls().empty()) << "not as identifier 0 either";
    // The new notice's identifier has replaced the unreadable text.
    EXPECT_TRUE(Stored(NotificationTopic::Energy));
    service_->CancelNotification(*Stored(NotificationTopic::Energy));
    // A new service starts with an empty record of cancels. Without it, the cancel just made would
    // fail the check in the next round.
    service_ = std::make_shared<sdk::StandInLocalNotifications>();
    scoped_.emplace(service_);
  }
  EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Warning, "cannot be read"));
}

TEST_F(NotificationControllerTest, TheServiceIsInitialisedOncePerRun) {
  EXPECT_FALSE(NotificationController::IsInitialized());
  Start();
  NotificationController::CheckAndInitialize();
  NotificationController::SendEnergyNotification(network::TimeUtils::GetCurrentTime());
  EXPECT_TRUE(NotificationController::IsInitialized());
  EXPECT_EQ(service_->InitializeCount(), 1);
  Restart();
  EXPECT_FALSE(NotificationController::IsInitialized());
  NotificationController::CheckAndInitialize();
  // The count belongs to the service object made by Restart(), so 1 means one call in this run and
  // not a total of both.
  EXPECT_EQ(service_->InitializeCount(), 1);
  // The two are the come-back reminder and the energy notice from the first run, read back from
  // the file.
  EXPECT_EQ(service_->Pending().size(), 2u) << "initialising keeps what is pending";
}

TEST_F(NotificationControllerTest, ARepeatWithoutAnIntervalIsRefusedAndChangesNothing) {
  // Asks for a repeat but passes no interval. The refusal must come before anything is scheduled
  // or stored, so that an earlier notice of the topic would not be lost to it.
  NotificationController::SendNotification("T", "B", 1h, NotificationTopic::Energy, std::nullopt, true);
  EXPECT_TRUE(service_->Pending().empty());
  EXPECT_FALSE(NotificationController::HasNotificationId("Energy"));
  EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Error, "without an interval"));
}
