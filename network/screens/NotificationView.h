// The notification page, the card layer with its card templates, the unread badge and the
// how-to panel as real UI under the package's canvas, sized for the portrait 1080 x 1920
// reference. The page and the how-to panel cover the game and take its taps while shown; the
// card layer has no backdrop, so the game stays playable under a card.
#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace network {

class NotificationDotUIController;
class NotificationUIController;
struct PopupView;

// The page ("NotificationsPage", hidden) with its list root, empty-page notice, row templates
// and close button, wired into the controller.
engine::GameObject* BuildNotificationPage(engine::Transform& canvas, NotificationUIController& controller);
// The card layer ("ImportantNotifications", hidden) and the urgent and event card templates.
engine::GameObject* BuildNotificationCards(engine::Transform& canvas, NotificationUIController& controller);
// A red dot with the unread count at the button's top right corner, its controller on the button.
NotificationDotUIController* AddNotificationBadge(engine::GameObject& button);
// The how-to-play panel ("HowToPopup", hidden), closed by its GOT IT button ("HowToClose").
engine::GameObject* BuildHowToPanel(engine::Transform& canvas);

// On the package root: a "Notifications" object with the page's controller and the first-run
// prompts, their UI on the canvas under the popup (which stays the canvas's last child), the
// badge on the small menu's notification button, which opens the page.
NotificationUIController* PlaceNotificationUi(engine::GameObject& root, engine::Transform& canvas,
                                              engine::GameObject& smallMenu, const PopupView& popup);

}  // namespace network
