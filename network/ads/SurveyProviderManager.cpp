/*
 * Passes the survey SDK's two events on to events that live as long as the run, and guards its
 * offer wall calls against a missing SDK. InitializeProvider must run first: it starts the SDK,
 * adds the owner's callbacks to the run's events and then hooks the SDK up to raise them. The
 * destructor undoes these registrations using the stored tokens, where 0 means not registered.
 */
#include "network/ads/SurveyProviderManager.h"

#include "engine/Log.h"
#include "engine/RunState.h"
#include "network/client/QuosaGamesConstants.h"

namespace network {

namespace {
// Shared by all managers of a run, so a raised event reaches each listener, whichever manager
// added it.
struct SurveyEventsRun {
  engine::Event<int> completed;
  engine::Event<> cancelled;
};
SurveyEventsRun& Run() { return engine::RunState<SurveyEventsRun>(); }
}  // namespace

engine::Event<int>& SurveyProviderManager::OnSurveyCompleted() { return Run().completed; }
engine::Event<>& SurveyProviderManager::OnSurveyCancelled() { return Run().cancelled; }

SurveyProviderManager::SurveyProviderManager()
    : SurveyProviderManager(sdk::SurveySdk::Current(), QuosaGamesConstants::SURVEY_API_KEY()) {}

SurveyProviderManager::SurveyProviderManager(std::shared_ptr<sdk::ISurveySdk> sdk, std::string key)
    : apiKey(std::move(key)), sdk_(std::move(sdk)) {}

SurveyProviderManager::~SurveyProviderManager() {
  if (sdk_) {
    if (sdkCompleted_) sdk_->RemoveSurveyCompleted(sdkCompleted_);
    if (sdkRejected_) sdk_->RemoveUserRejectedSurvey(sdkRejected_);
  }
  // The run's state is looked up, not created: if it is already gone, its listeners went with it
  // and there is nothing to remove.
  if (auto* run = engine::FindRunState<SurveyEventsRun>()) {
    if (completedToken_) run->completed.Remove(completedToken_);
    if (cancelledToken_) run->cancelled.Remove(cancelledToken_);
  }
}

// Meant to be called once per manager. Each token field holds one registration, so a second call
// would lose the first ones and the destructor could not remove them. Without an SDK it returns
// early and isInitialized stays false.
void SurveyProviderManager::InitializeProvider(std::function<void(int)> surveyCompletedCallback,
                                               std::function<void()> surveyCancelledCallback) {
  if (!sdk_) return;
  // The error is logged but the start still goes ahead with the empty key.
  if (apiKey.empty()) engine::Log::Error("surveys: no survey API key is configured (surveyApiKey); none will be offered");
  sdk::SurveySdkOptions options;
  options.apiKey = apiKey;
  options.offerWallMode = true;
  options.rewardMode = true;
  options.releaseMode = !QuosaGamesConstants::isDevelopment();
  // A refused start leaves the SDK offering nothing, so the test below keeps the displays off.
  sdk_->Start(options);
  isInitialized = true;
  if (surveyCompletedCallback) completedToken_ = OnSurveyCompleted().Add(std::move(surveyCompletedCallback));
  if (surveyCancelledCallback) cancelledToken_ = OnSurveyCancelled().Add(std::move(surveyCancelledCallback));
  // The handlers capture nothing and go through the run's events, so the SDK never holds a pointer
  // to this manager.
  sdkCompleted_ = sdk_->AddSurveyCompleted([](int reward) { OnSurveyCompleted().Raise(reward); });
  sdkRejected_ = sdk_->AddUserRejectedSurvey([] { OnSurveyCancelled().Raise(); });
}

void SurveyProviderManager::ShowOferrWall() {
  if (sdk_) sdk_->ShowOfferWall();
}

void SurveyProviderManager::HideOferrWall() {
  if (sdk_) sdk_->HideOfferWall();
}

bool SurveyProviderManager::CanShowSurveys() const { return isInitialized && sdk_ && sdk_->IsSurveyAvailable(); }

}  // namespace network
