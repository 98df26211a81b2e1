// Shows the user's energy on every energy label of the package: "energy/maximum" while there
// is energy, else a countdown to the refill, one step a second of game time. The countdown
// starts 4 seconds past the refill moment, so the user controller's refill (due 1 second
// after that moment) lands before the countdown ends and the labels then show the new amount.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "network/screens/IEnergySource.h"

namespace engine {
class Text;
}

namespace network {

class EnergyUIController : public engine::Component {
 public:
  static constexpr int kCountdownExtraSeconds = 4;

  std::vector<engine::Ref<engine::Text>> textObjects;  // scene data
  engine::RoutineHandle timerRoutine;

  // Where the energy comes from; without one the view shows nothing new.
  void SetEnergySource(std::shared_ptr<const IEnergySource> source) { source_ = std::move(source); }

  // Stops a running countdown and shows the energy afresh.
  void UpdateUserEnergy();

  // "{0:D2}:{1:D2}:{2:D2}": hours (not wrapped into days), minutes, seconds.
  static std::string FormatCountdown(int seconds);
  // "17/20".
  static std::string FormatAmount(int energy);

 private:
  engine::Routine Countdown(int seconds);
  void ShowAll(const std::string& text);
  void ShowAmount();
  std::shared_ptr<const IEnergySource> source_;
};

}  // namespace network
