// The survey SDK as the package uses it: a start with the API key and the modes, whether a
// survey is on offer, the offer wall opened and closed, and two events, a survey completed
// with its reward and a survey the user rejected or left. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sdk/ScopedCurrent.h"

namespace sdk {

struct SurveySdkOptions {
  std::string apiKey;
  bool offerWallMode = false;
  bool rewardMode = false;
  bool releaseMode = false;
};

// The form the SDK's API keys take: 36 characters, hexadecimal groups of 8, 4, 4, 4 and 12
// joined by "-".
bool IsSurveyApiKeyForm(std::string_view key);

class ISurveySdk {
 public:
  using CompletedHandler = std::function<void(int reward)>;
  using RejectedHandler = std::function<void()>;
  using HandlerId = std::uint64_t;

  virtual ~ISurveySdk() = default;
  // False when the SDK refuses to start (a key of the wrong form); it then offers nothing.
  virtual bool Start(const SurveySdkOptions& options) = 0;
  virtual bool IsStarted() const = 0;
  virtual bool IsSurveyAvailable() const = 0;
  virtual void ShowOfferWall() = 0;
  virtual void HideOfferWall() = 0;
  virtual bool IsOfferWallShown() const = 0;
  virtual HandlerId AddSurveyCompleted(CompletedHandler handler) = 0;
  virtual void RemoveSurveyCompleted(HandlerId id) = 0;
  virtual HandlerId AddUserRejectedSurvey(RejectedHandler handler) = 0;
  virtual void RemoveUserRejectedSurvey(HandlerId id) = 0;
};

// The process's SDK: by default a stand-in with a few scripted surveys, made on first use.
class SurveySdk {
 public:
  static std::shared_ptr<ISurveySdk> Current();
  // Installs sdk (null: a fresh default) and returns the previous one.
  static std::shared_ptr<ISurveySdk> SetCurrent(std::shared_ptr<ISurveySdk> sdk);
};

using ScopedSurveySdk = ScopedCurrent<SurveySdk>;

}  // namespace sdk
