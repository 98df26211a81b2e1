// The energy view over the account store: what the guest's or the saved account's game data
// say, read afresh at every call, and shown by the view as the amount or the countdown.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/client/TimeUtils.h"
#include "network/screens/AccountEnergySource.h"
#include "network/screens/EnergyUIController.h"
#include "tests/network/PackageTestFixture.h"

using network::AccountManager;
using network::AccountEnergySource;

namespace {
class AccountEnergySourceTest : public testsupport::PackageTest {};
}  // namespace

TEST_F(AccountEnergySourceTest, ReadsTheAccountStoreAtEveryCall) {
  AccountEnergySource source;
  // A fresh guest: full energy, the refill six hours ahead.
  EXPECT_TRUE(source.HasEnergy());
  EXPECT_EQ(source.GetEnergy(), 20);
  struct Case {
    int energy;
    int secondsAhead;
    bool has;
  };
  for (const Case c : {Case{0, 3600, false}, Case{7, 100, true}, Case{0, -50, false}}) {
    SCOPED_TRACE(c.energy);
    wire::GameUserData data;
    data.EnergyCount = c.energy;
    data.RechargeTimestamp = network::TimeUtils::GetCurrentTime().PlusSeconds(c.secondsAhead);
    ASSERT_TRUE(AccountManager::saveLocalGameUserData(data));
    EXPECT_EQ(source.HasEnergy(), c.has);
    EXPECT_EQ(source.GetEnergy(), c.energy);
    EXPECT_EQ(source.GetEnergySecondsToRecharge(), c.secondsAhead < 0 ? -1 : c.secondsAhead);
  }
}

TEST_F(AccountEnergySourceTest, TheViewCountsDownToTheGuestsRefill) {
  wire::GameUserData data;
  data.EnergyCount = 0;
  data.RechargeTimestamp = network::TimeUtils::GetCurrentTime().PlusSeconds(3600);
  ASSERT_TRUE(AccountManager::saveLocalGameUserData(data));
  engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas");
  engine::GameObject* user = engine::Ui::CreateElement("UserController", &canvas->transform());
  auto* view = user->AddComponent<network::EnergyUIController>();
  auto* label = engine::Ui::CreateElement("EnergyText", &user->transform())->AddComponent<engine::Text>();
  view->textObjects = {label};
  view->SetEnergySource(std::make_shared<AccountEnergySource>());
  view->UpdateUserEnergy();
  EXPECT_EQ(label->text, "01:00:04");
  Engine().StepFrames(4, 0.25);
  EXPECT_EQ(label->text, "01:00:03");
}
