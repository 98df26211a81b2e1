// The thin wrapper around the survey SDK: starts it with the deployment's key and the modes,
// opens and closes its offer wall, answers whether a survey can be shown, and turns the SDK's
// events into the run's survey events. Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Event.h"
#include "sdk/surveys/ISurveySdk.h"

namespace network {

class SurveyProviderManager {
 public:
  // The run's events; both keep their listeners.
  static engine::Event<int>& OnSurveyCompleted();
  static engine::Event<>& OnSurveyCancelled();

  // The current SDK and the deployment's key unless a test gives others.
  SurveyProviderManager();
  SurveyProviderManager(std::shared_ptr<sdk::ISurveySdk> sdk, std::string apiKey);
  // Takes its callbacks off the events and its handlers off the SDK, so nothing reaches the
  // owner after it is gone.
  ~SurveyProviderManager();
  SurveyProviderManager(const SurveyProviderManager&) = delete;
  SurveyProviderManager& operator=(const SurveyProviderManager&) = delete;

  std::string apiKey;
  bool isInitialized = false;

  void InitializeProvider(std::function<void(int)> surveyCompletedCallback, std::function<void()> surveyCancelledCallback);
  void ShowOferrWall();
  void HideOferrWall();
  bool CanShowSurveys() const;

 private:
  std::shared_ptr<sdk::ISurveySdk> sdk_;
  engine::ListenerToken completedToken_ = 0;
  engine::ListenerToken cancelledToken_ = 0;
  sdk::ISurveySdk::HandlerId sdkCompleted_ = 0;
  sdk::ISurveySdk::HandlerId sdkRejected_ = 0;
};

}  // namespace network
