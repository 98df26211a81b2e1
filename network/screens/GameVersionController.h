// The version gate: once the run's first server settings are in, an application version the
// server no longer accepts ("New Game Version": OK opens this game's store page, then both
// buttons quit) or one ahead of the server ("Updating...": both buttons quit) gets a popup
// that nothing else replaces but the maintenance notice; a game switched off for maintenance
// gets that notice and stays playable. A run whose version was turned away takes no
// first-run decision.
#pragma once
#include "engine/Component.h"
#include "network/client/DropAfterRaiseEvent.h"

namespace network {

class PopupManager;

class GameVersionController : public engine::Component {
 public:
  engine::Ref<PopupManager> popupManager;  // scene data

  void checkVersion();
  void showGameDisabledPopupIfNeeded();

  // This run's version check turned the version away (too old or too new for the server).
  static bool VersionRefused();
  // The popup that turned the version away is on screen and holds it (maintenance ends that).
  static bool VersionPopupUp();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  DropAfterRaiseEvent::Token versionToken_ = 0;
  DropAfterRaiseEvent::Token disabledToken_ = 0;
};

}  // namespace network
