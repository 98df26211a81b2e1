// A card's close button: runs the card's close callback once (a second press does nothing),
// then the package's click feedback when asked and a feedback controller was found. The
// controller is looked up whenever the card is enabled: the package root's first, else any.
#pragma once
#include <functional>

#include "engine/Component.h"

namespace network {

class HapticAndSoundController;

class ImportantNotificationCloseCallback : public engine::Component {
 public:
  std::function<void()> OnClose;  // single use
  bool AddSoundAndHapticToCallback = true;
  engine::Ref<HapticAndSoundController> hapticAndSoundController;

  void ExecuteCallback();

  void OnEnable() override;
};

}  // namespace network
