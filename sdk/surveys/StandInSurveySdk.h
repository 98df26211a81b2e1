// A stand-in for the survey SDK. It offers a scripted list of surveys once started with a key
// of the right form; the user's side of the offer wall (taking a survey to its end, or being
// screened out and leaving) is driven by its offer-wall panel in the program and by tests.
// A survey taken is gone from the list; a survey left stays on offer. Events are raised on
// the calling thread, which is the main thread. Main thread only.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "sdk/surveys/ISurveySdk.h"

namespace sdk {

struct ScriptedSurvey {
  std::string id;
  std::string title;
  int reward = 0;   // the points reported when it is completed
  int minutes = 0;  // as the offer wall shows it
  // The user is screened out: taking it reports a rejection, never a reward.
  bool screensOut = false;
};

class StandInSurveySdk : public ISurveySdk {
 public:
  StandInSurveySdk() = default;
  explicit StandInSurveySdk(std::vector<ScriptedSurvey> surveys) : surveys_(std::move(surveys)) {}
  // What the program's stand-in offers: a few surveys of different lengths, one screening out.
  static std::vector<ScriptedSurvey> DefaultSurveys();

  // Scripting.
  void SetSurveys(std::vector<ScriptedSurvey> surveys) { surveys_ = std::move(surveys); }
  void AddSurvey(ScriptedSurvey survey) { surveys_.push_back(std::move(survey)); }
  // Off: nothing is on offer whatever the list holds (as when the SDK finds no survey).
  void SetAvailable(bool available) { available_ = available; }
  const std::vector<ScriptedSurvey>& Surveys() const { return surveys_; }
  const std::optional<SurveySdkOptions>& StartedWith() const { return options_; }
  int StartCalls() const { return startCalls_; }
  int WallShowings() const { return wallShowings_; }

  // The user on the open offer wall. False (nothing raised) when the wall is closed or no
  // survey has that id.
  bool TakeSurvey(const std::string& id);
  bool LeaveSurvey(const std::string& id);
  // The events as the SDK raises them, for tests that script the SDK's side directly.
  void RaiseCompleted(int reward);
  void RaiseRejected();

  bool Start(const SurveySdkOptions& options) override;
  bool IsStarted() const override { return options_.has_value(); }
  bool IsSurveyAvailable() const override;
  void ShowOfferWall() override;
  void HideOfferWall() override { wallShown_ = false; }
  bool IsOfferWallShown() const override { return wallShown_; }
  HandlerId AddSurveyCompleted(CompletedHandler handler) override;
  void RemoveSurveyCompleted(HandlerId id) override;
  HandlerId AddUserRejectedSurvey(RejectedHandler handler) override;
  void RemoveUserRejectedSurvey(HandlerId id) override;

 private:
  template <typename H>
  struct Slot {
    HandlerId id;
    H handler;
  };
  std::vector<ScriptedSurvey>::iterator Find(const std::string& id);

  std::vector<ScriptedSurvey> surveys_;
  std::optional<SurveySdkOptions> options_;
  bool available_ = true;
  bool wallShown_ = false;
  int startCalls_ = 0;
  int wallShowings_ = 0;
  HandlerId nextId_ = 0;
  std::vector<Slot<CompletedHandler>> completed_;
  std::vector<Slot<RejectedHandler>> rejected_;
};

}  // namespace sdk
