// The program's picture of a full-screen ad: a panel over everything with the network's name,
// a countdown, a skip button and, once the countdown is over, a close button. A rewarded ad
// earns its reward when the countdown ends; skipping closes it without one. An interstitial is
// the same panel without a reward. The countdown runs in real time.
#pragma once
#include <string>

#include "engine/Component.h"
#include "sdk/ads/AdScreen.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace sdk {

class AdScreenPanel : public engine::Component {
 public:
  static constexpr const char* kObjectName = "AdScreenPanel";
  static constexpr int kCanvasSortingOrder = 1000;  // over the game's and the package's canvases
  static constexpr float kSeconds = 5;

  // Makes the run's presenter: each shown ad opens a panel.
  static void Install();
  // Opens a panel for the ad.
  static AdScreenPanel* Open(const AdScreenShow& show);
  // The panel on screen, null when none.
  static AdScreenPanel* Current();

  engine::Ref<engine::Button> skipButton;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Text> countdownText;

  void OnUpdate() override;
  void Skip();
  void Close();

  bool Rewarded() const { return show_.rewarded; }
  bool CountdownOver() const { return left_ <= 0; }
  float SecondsLeft() const { return left_; }

 private:
  void End();
  AdScreenShow show_;
  float left_ = kSeconds;
  bool ended_ = false;
};

}  // namespace sdk
