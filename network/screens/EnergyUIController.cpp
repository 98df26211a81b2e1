/*
 * Writes the player's energy to the bound labels: the amount while there is some, otherwise a
 * countdown to the recharge that ends by showing the amount. UpdateUserEnergy chooses between the
 * two.
 */
#include "network/screens/EnergyUIController.h"

#include <algorithm>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "network/client/QuosaGamesConstants.h"

namespace network {

// Hours are not wrapped into days: 3725 gives 01:02:05 and 360000 gives 100:00:00. Negative input
// counts as zero.
std::string EnergyUIController::FormatCountdown(int seconds) {
  if (seconds < 0) seconds = 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buffer;
}

std::string EnergyUIController::FormatAmount(int energy) {
  return std::to_string(energy) + "/" + std::to_string(QuosaGamesConstants::MAX_ENERGY);
}

void EnergyUIController::UpdateUserEnergy() {
  // An earlier countdown has to stop first, or it would keep overwriting the labels each second.
  if (timerRoutine.Valid()) {
    StopRoutine(timerRoutine);
    timerRoutine = {};
  }
  if (!source_) return;
  if (source_->HasEnergy()) {
    ShowAmount();
    return;
  }
  timerRoutine = StartRoutine(Countdown(source_->GetEnergySecondsToRecharge()));
}

engine::Routine EnergyUIController::Countdown(int seconds) {
  // 64 bits: a refill moment far ahead must not wrap the counter.
  long long counter = static_cast<long long>(seconds) + kCountdownExtraSeconds;
  while (counter > 0) {
    ShowAll(FormatCountdown(static_cast<int>(std::min<long long>(counter, 0x7fffffff))));
    --counter;
    co_await engine::WaitSeconds(1);
  }
  ShowAmount();
  // Clears the handle so that the next update does not try to stop a finished routine.
  timerRoutine = {};
}

void EnergyUIController::ShowAmount() { ShowAll(FormatAmount(source_ ? source_->GetEnergy() : 0)); }

void EnergyUIController::ShowAll(const std::string& text) {
  for (const auto& label : textObjects)
    if (engine::Text* t = label.Get()) t->text = text;
}

}  // namespace network
