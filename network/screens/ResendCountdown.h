// The resend button of the password-reset and verification pages: while the 5-minute resend
// lock runs, the button is disabled and counts the seconds down one step a second of game
// time ("Send again in: 04m:59s"); its last step enables it, and a second later it reads the
// page's resend text. A page runs at most one countdown: starting one stops the other. The
// countdown is a routine of the page's component, so closing the page ends it.
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace network {

class ResendCountdown {
 public:
  // "{0:D2}m:{1:D2}s" after the prefix: whole minutes (not wrapped into hours) and seconds.
  static std::string Format(const std::string& prefix, int seconds);

  // Stops the running countdown, if any, and starts one from seconds on owner.
  void Start(engine::Component& owner, const engine::Ref<engine::Text>& label, const engine::Ref<engine::Button>& button,
             const std::string& prefix, const std::string& resendText, int seconds);
  // The lock is over: stops a running countdown, shows the resend text and enables the button.
  void ShowReady(engine::Component& owner, const engine::Ref<engine::Text>& label,
                 const engine::Ref<engine::Button>& button, const std::string& resendText);
  bool Running() const { return running_.IsRunning(); }

 private:
  void Stop(engine::Component& owner);
  engine::RoutineHandle running_;
};

}  // namespace network
