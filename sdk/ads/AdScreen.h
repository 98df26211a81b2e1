// The full-screen ad of an SDK stand-in as the device would draw it. An SDK that shows an ad
// hands it to the run's presenter (the program's ad panel); with none (tests) the ad stays on
// screen until the test earns its reward or closes it through the SDK.
#pragma once
#include <functional>
#include <string>

namespace sdk {

struct AdScreenShow {
  std::string network;  // "AppLovin", "Unity", "Pangle"
  std::string unit;
  bool rewarded = false;
  std::function<void()> earn;   // the viewer watched to the end (rewarded ads)
  std::function<void()> close;  // the viewer closed the ad
};

class AdScreen {
 public:
  using Presenter = std::function<void(const AdScreenShow&)>;
  // For the current run; empty: no presenter.
  static void SetPresenter(Presenter presenter);
  // False when the run has no presenter.
  static bool Present(const AdScreenShow& show);
};

}  // namespace sdk
