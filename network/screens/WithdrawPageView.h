// Builds the cash-out page as a real panel under a UI parent (the package's canvas): a sheet
// over the whole screen with its title and close button, the loader, and a column of the
// page's parts that closes up over the hidden ones: the minimum-balance notice, the closed-
// methods warning and markers, the methods' header, each method collapsed (its quote) and
// expanded (its receiver input and request button), the pending card, and the history with
// its header, empty notice and rows. The controller sits on an always-active holder; the
// page starts hidden. Sized for the portrait 1080 x 1920 reference.
#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace network {

class PopupManager;
class WithdrawUIController;

struct WithdrawPageView {
  engine::GameObject* holder = nullptr;
  engine::GameObject* page = nullptr;
  WithdrawUIController* controller = nullptr;
};

WithdrawPageView BuildWithdrawPage(engine::Transform& parent, PopupManager* popup);

}  // namespace network
