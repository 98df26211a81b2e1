// Guards the rating prompt: it is shown until the user has answered it with Rate It once or
// with Later ShowPopupTimes times, and never twice within HoursBetweenRatingPopups. Its
// counters live in the engine's preference store ("ShowPopupTimes", "rating_timestamp"), so
// they survive restarts; the moment of the last showing is UTC from the engine's clock.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

namespace network {

class PopupManager;

class RatingPopupTimer : public engine::Component {
 public:
  using Callback = std::function<void()>;

  engine::Ref<PopupManager> popupManager;  // scene data
  int ShowPopupTimes = 7;
  double HoursBetweenRatingPopups = 2.0;
  // Collect the callbacks of the popup being prepared; the popup takes them when it is shown
  // and fresh empty ones take their place.
  std::shared_ptr<engine::Event<>> OnRateIt = std::make_shared<engine::Event<>>();
  std::shared_ptr<engine::Event<>> OnLater = std::make_shared<engine::Event<>>();

  // Shows the rating popup (title, the rating element, LATER and RATE IT, the happy icon) when
  // the counters allow; otherwise calls nothing. The caller's callback runs before the
  // prompt's own bookkeeping. Under a held popup it touches neither counter.
  void TryShowRatingPopup(const std::string& TITLE, Callback RATE_IT, Callback LATER);

  // The prompt's stored counter, and whether its time check would let it show now.
  static int StoredShowPopupTimes();  // -1 while absent
  bool TimeAllowsShowing() const;

 private:
  static void CountRateIt();
  static void CountLater();
};

}  // namespace network
