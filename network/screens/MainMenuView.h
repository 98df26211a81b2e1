// Builds the main menu on the package's canvas: the profile page (account, user-name and
// referral rows, the invite button, the sound and vibration switches, the social, help,
// network and store links) and, above it, the share panel and the full-screen loader. Each
// starts hidden and shows through its animated panel. Sized for the portrait 1080 x 1920
// reference.
#pragma once

namespace engine {
class AnimatedPanel;
class GameObject;
class Transform;
}  // namespace engine

namespace network {

class HapticAndSoundController;
class MainMenuUIController;
class OpenAppOrUrl;
class ShareController;

struct MainMenuView {
  engine::GameObject* page = nullptr;  // carries the MainMenuUIController
  MainMenuUIController* controller = nullptr;
  engine::AnimatedPanel* pagePanel = nullptr;
  engine::GameObject* sharePanel = nullptr;
  ShareController* share = nullptr;
  engine::AnimatedPanel* loader = nullptr;  // the full-screen loader
  engine::GameObject* debugRow = nullptr;   // the page's row for debug buttons; inactive unless in development
};

// switches and links are the root's; their switches and buttons are bound here.
MainMenuView BuildMainMenu(engine::Transform& canvas, HapticAndSoundController& switches, OpenAppOrUrl& links);

}  // namespace network
