// The menu's link buttons. A social page first tries the social network's app and, one second
// of game time later, opens the web page unless the application lost focus or was paused in
// between (the app took over). The desktop's link opener refuses app links, so there the web
// page always follows. The help and network pages open directly.
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace network {

class OpenAppOrUrl : public engine::Component {
 public:
  static constexpr double kAppWaitSeconds = 1.0;

  // Set when the application lost focus or was paused after a link was opened; only a new
  // link clears it.
  bool hasLeftApp = false;

  void OpenInstagramURL();
  void OpenFacebookURL();
  void OpenTwitterURL();
  void OpenTelegramURL();
  void OpenHelpURL();
  void OpenQuosaURL();
  engine::Routine OpenAppOrURL(std::string webUrl, std::string appUrl);

  void OnFocus(bool focused) override;
  void OnPause(bool paused) override;
};

}  // namespace network
