/*
 * Passes a button press on to HapticFeedbackController unless canVibrate is off.
 */
#include "network/screens/HapticFeedbackWrapper.h"

#include "network/screens/HapticFeedbackController.h"

namespace network {

void HapticFeedbackWrapper::Vibrate() {
  if (canVibrate) HapticFeedbackController::Vibrate(vibrationStrength);
}

}  // namespace network
