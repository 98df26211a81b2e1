// Builds the package's popup as a real panel under any UI parent (a canvas, or an element
// under one): a dimmed backdrop that takes every tap behind it, and a card with the icon
// frame and its three icons, the title, the body, the rating element with its slider and the
// five buttons, each bound to its click handler. The popup manager and the rating prompt sit
// on an always-active holder; the panel itself starts hidden and is shown and hidden by its
// animated panel. Sized for the portrait 1080 x 1920 reference.
#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace network {

class PopupManager;
class RatingPopupTimer;

struct PopupView {
  engine::GameObject* holder = nullptr;  // carries the manager and the timer
  engine::GameObject* panel = nullptr;   // what shows and hides
  PopupManager* manager = nullptr;
  RatingPopupTimer* timer = nullptr;
};

PopupView BuildPopupView(engine::Transform& parent);
PopupView BuildPopupView(engine::GameObject& parent);

}  // namespace network
