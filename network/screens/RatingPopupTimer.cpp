#include "network/screens/RatingPopupTimer.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Stores.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/TimeUtils.h"
#include "network/screens/PopupManager.h"
#include "network/screens/RatingTimestamp.h"

namespace network {

namespace {
constexpr const char* kTimesKey = DirectPreferenceKeys::ShowPopupTimes;
constexpr const char* kStampKey = DirectPreferenceKeys::RatingTimestamp;
engine::PreferenceStore& Prefs() { return engine::Stores::Prefs(); }
}  // namespace

int RatingPopupTimer::StoredShowPopupTimes() { return Prefs().GetInt(kTimesKey, -1); }

bool RatingPopupTimer::TimeAllowsShowing() const {
  // An absent or unreadable stamp counts as no showing yet: no time has passed.
  std::optional<wire::UtcDateTime> last = RatingTimestamp::Parse(Prefs().GetString(kStampKey, "none"));
  if (!last) return true;
  const std::int64_t elapsedTicks = TimeUtils::GetCurrentTime().Ticks() - last->Ticks();
  const double hours = static_cast<double>(elapsedTicks) / (3600.0 * wire::UtcDateTime::kTicksPerSecond);
  // A clock set back (negative hours) waits until the stored moment is far enough behind.
  return elapsedTicks == 0 || hours >= HoursBetweenRatingPopups;
}

void RatingPopupTimer::TryShowRatingPopup(const std::string& TITLE, Callback RATE_IT, Callback LATER) {
  // Under a popup that ends the run the try leaves no trace: neither counter moves.
  if (PopupManager* popup = popupManager.Get(); popup && popup->isHeld()) {
    engine::Log::Info("The rating prompt waits: the popup on screen ends the run");
    return;
  }
  const int remaining = StoredShowPopupTimes();
  if (remaining == -1) {
    Prefs().SetInt(kTimesKey, this->ShowPopupTimes);
  } else if (remaining <= 0) {
    return;
  }
  if (!TimeAllowsShowing()) return;
  PopupManager* popup = popupManager.Get();
  if (!popup) {
    engine::Log::Error("The rating prompt has no popup to show");
    return;
  }

  if (RATE_IT) OnRateIt->Add(std::move(RATE_IT));
  OnRateIt->Add([] { CountRateIt(); });
  if (LATER) OnLater->Add(std::move(LATER));
  OnLater->Add([] { CountLater(); });

  // The popup holds the combined callbacks; the timer's collections start empty again.
  std::shared_ptr<engine::Event<>> rateIt = std::exchange(OnRateIt, std::make_shared<engine::Event<>>());
  std::shared_ptr<engine::Event<>> later = std::exchange(OnLater, std::make_shared<engine::Event<>>());
  popup->ShowPopup(PopupType::Rating, TITLE, "", nullptr, nullptr, [later] { later->Raise(); }, nullptr,
                   [rateIt] { rateIt->Raise(); }, IconStyle::HAPPY);

  Prefs().SetString(kStampKey, RatingTimestamp::Format(TimeUtils::GetCurrentTime()));
}

void RatingPopupTimer::CountRateIt() { Prefs().SetInt(kTimesKey, 0); }

void RatingPopupTimer::CountLater() { Prefs().SetInt(kTimesKey, Prefs().GetInt(kTimesKey, 0) - 1); }

}  // namespace network
