// The package's notification page, cards, badge and first-run prompts on a small root: the
// canvas with the small menu and the popup, the pieces placed as the package root places
// them. Fresh stores per test, test network settings, recorded platform calls.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTree.h"
#include "network/client/AccountManager.h"
#include "network/client/GameNotificationManager.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/NotificationDotUIController.h"
#include "network/screens/NotificationItemUIController.h"
#include "network/screens/NotificationUIController.h"
#include "network/screens/NotificationView.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "network/screens/SmallMenuUIController.h"
#include "network/screens/SpecialPopupController.h"
#include "tests/network/PackageTestFixture.h"

namespace testsupport {

inline wire::Notification Note(int id, int type, const char* date = "2024-03-07T09:30:00Z") {
  wire::Notification n;
  n.Id = id;
  n.Type = type;
  n.Title = "Title " + std::to_string(id);
  n.Message = "Message " + std::to_string(id);
  n.CreatedAt = *wire::UtcDateTime::Parse(date);
  return n;
}

inline wire::NotificationsDataDTO NoteSet(int version, std::vector<wire::Notification> list) {
  wire::NotificationsDataDTO d;
  d.Version = version;
  d.List = std::move(list);
  return d;
}

class NotificationTest : public PackageTest {
 protected:
  NotificationTest() { Build(); }

  // A new run on the same stores with the pieces built again.
  // The device's clock goes on from where the last run left it.
  void Restart() {
    const auto now = Engine().clock().UtcNow();
    NewRun();
    Engine().clock().Set(now);
    Build();
  }
  void Build() {
    network::AccountManager::SetSeenIntroMenu();  // the menu shows the notification button
    root = engine::GameObject::Create("QuosaGames");
    root->AddComponent<network::HapticAndSoundController>();
    engine::GameObject* canvasObject = engine::Ui::CreateElement("PackageCanvas", &root->transform());
    canvasObject->AddComponent<engine::Canvas>();
    menu = network::BuildSmallMenu(canvasObject->transform());
    popupView = network::BuildPopupView(*canvasObject);
    page = network::PlaceNotificationUi(*root, canvasObject->transform(), *menu, popupView);
    prompts = root->GetComponentInChildren<network::SpecialPopupController>(true);
    button = menu->GetComponent<network::SmallMenuUIController>()->notificationButton.Get();
    badge = button->GetComponent<network::NotificationDotUIController>();
    Engine().Step();
  }

  static void Store(std::vector<wire::Notification> list, int version = 1) {
    network::GameNotificationManager::UpdateNotifications(NoteSet(version, std::move(list)));
  }
  // The badge as shown: its number, or "" while the dot is hidden.
  std::string Badge() const {
    if (!badge->dotSign->activeSelf()) return "";
    return badge->notificationText->text;
  }
  // The rows on the page, in order, by title.
  std::vector<std::string> Rows() const {
    std::vector<std::string> titles;
    for (auto* child : page->notificationsPageScrollListRoot->transform().children())
      if (child->gameObject().activeSelf())
        if (auto* item = child->gameObject().GetComponent<network::NotificationItemUIController>())
          titles.push_back(item->title->text);
    return titles;
  }
  int ActiveCards() const {
    int n = 0;
    for (auto* child : page->ImportantNotificationPanel->transform().children())
      if (child->gameObject().activeSelf()) ++n;
    return n;
  }
  engine::GameObject* CurrentCard() const {
    engine::GameObject* last = nullptr;
    for (auto* child : page->ImportantNotificationPanel->transform().children())
      if (child->gameObject().activeSelf()) last = &child->gameObject();
    return last;
  }
  void PressCardClose() {
    engine::GameObject* card = CurrentCard();
    ASSERT_NE(card, nullptr);
    card->GetComponentInChildren<engine::Button>()->Press();
  }
  bool HowToShown() const {
    auto* panel = prompts->howToPopup->GetComponent<engine::AnimatedPanel>();
    return panel && panel->isShown();
  }
  // Lets the show or hide animations end.
  void Settle() { Engine().StepFrames(30); }

  engine::PlatformRecorder platform;
  engine::GameObject* root = nullptr;
  engine::GameObject* menu = nullptr;
  engine::GameObject* button = nullptr;
  network::PopupView popupView;
  network::NotificationUIController* page = nullptr;
  network::SpecialPopupController* prompts = nullptr;
  network::NotificationDotUIController* badge = nullptr;
};

}  // namespace testsupport
