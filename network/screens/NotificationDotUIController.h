// The unread badge on the notification button: the count of unseen notifications, hidden at 0.
// It follows the store's count changes and every store update; opening the page dismisses it,
// marking every notification as seen.
#pragma once
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace network {

class NotificationDotUIController : public engine::Component {
 public:
  // Scene data; either may be absent.
  engine::Ref<engine::GameObject> dotSign;
  engine::Ref<engine::Text> notificationText;

  void DismissNotifications();
  void ShowCount(int count);

  void OnCreate() override;
  // The button may have been hidden through an update (a new guest's menu): it shows the
  // store's count whenever it comes back.
  void OnEnable() override;

 private:
  void Clear();
  engine::ScopedConnection countChanged_;
  engine::ScopedConnection updated_;
};

}  // namespace network
