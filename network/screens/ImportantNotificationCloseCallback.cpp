#include "network/screens/ImportantNotificationCloseCallback.h"

#include <utility>

#include "engine/Find.h"
#include "engine/GameObject.h"
#include "network/screens/HapticAndSoundController.h"

namespace network {

void ImportantNotificationCloseCallback::OnEnable() {
  // The root's own controller is a parent's component: no walk over the level's objects.
  HapticAndSoundController* found = gameObject()->GetComponentInParent<HapticAndSoundController>();
  if (!found) found = engine::FindFirstComponent<HapticAndSoundController>();
  hapticAndSoundController = found;
}

void ImportantNotificationCloseCallback::ExecuteCallback() {
  if (auto close = std::exchange(OnClose, nullptr)) close();
  if (!AddSoundAndHapticToCallback) return;
  if (HapticAndSoundController* feedback = hapticAndSoundController.Get()) feedback->PerformSoundAndHaptic();
}

}  // namespace network
