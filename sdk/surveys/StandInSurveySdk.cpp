/*
 * Implements a scripted survey SDK and the slot that holds the SDK the program currently uses. A
 * successful Start stores the options, and their presence is what the wall and availability checks
 * take as started. Taking or leaving a survey needs the wall to be open; the outcome then goes to
 * the handlers of one of two lists, called before the method returns.
 */
#include "sdk/surveys/StandInSurveySdk.h"

#include <algorithm>
#include <cctype>

#include "engine/Log.h"
#include "sdk/CurrentSlot.h"

namespace sdk {

// Checks shape alone: 36 characters in groups of 8, 4, 4, 4 and 12 hex digits of either letter
// case, so the dashes stand at 8, 13, 18 and 23.
bool IsSurveyApiKeyForm(std::string_view key) {
  if (key.size() != 36) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? key[i] != '-' : !std::isxdigit(static_cast<unsigned char>(key[i]))) return false;
  }
  return true;
}

namespace {
std::shared_ptr<ISurveySdk> MakeDefault() { return std::make_shared<StandInSurveySdk>(StandInSurveySdk::DefaultSurveys()); }
constinit CurrentSlot<ISurveySdk> gCurrent{&MakeDefault};
}  // namespace

std::shared_ptr<ISurveySdk> SurveySdk::Current() { return gCurrent.Get(); }

std::shared_ptr<ISurveySdk> SurveySdk::SetCurrent(std::shared_ptr<ISurveySdk> sdk) { return gCurrent.Swap(std::move(sdk)); }

std::vector<ScriptedSurvey> StandInSurveySdk::DefaultSurveys() {
  return {{"s-101", "Your gaming habits", 150, 5, false},
          {"s-102", "Shopping and brands", 320, 12, false},
          {"s-103", "Travel plans", 90, 3, true},
          {"s-104", "Music you like", 60, 2, false}};
}

bool StandInSurveySdk::Start(const SurveySdkOptions& options) {
  // Counted before the key check, so refused starts are counted too.
  ++startCalls_;
  if (!IsSurveyApiKeyForm(options.apiKey)) {
    engine::Log::Error("survey SDK: the API key is not of the expected form; no survey is offered");
    return false;
  }
  // A refused key never gets here, so options from an earlier good start stay in force.
  options_ = options;
  return true;
}

bool StandInSurveySdk::IsSurveyAvailable() const { return IsStarted() && available_ && !surveys_.empty(); }

void StandInSurveySdk::ShowOfferWall() {
  if (!IsStarted()) return;
  wallShown_ = true;
  ++wallShowings_;
}

std::vector<ScriptedSurvey>::iterator StandInSurveySdk::Find(const std::string& id) {
  return std::find_if(surveys_.begin(), surveys_.end(), [&](const ScriptedSurvey& s) { return s.id == id; });
}

bool StandInSurveySdk::TakeSurvey(const std::string& id) {
  auto it = Find(id);
  if (!wallShown_ || it == surveys_.end()) return false;
  // A survey that screens out is not erased, so it can be taken again with the same result.
  if (it->screensOut) {
    RaiseRejected();
    return true;
  }
  // The reward is copied first because erase invalidates the iterator. Erasing before the raise
  // lets a handler see the list without this survey.
  const int reward = it->reward;
  surveys_.erase(it);
  RaiseCompleted(reward);
  return true;
}

bool StandInSurveySdk::LeaveSurvey(const std::string& id) {
  if (!wallShown_ || Find(id) == surveys_.end()) return false;
  RaiseRejected();
  return true;
}

// Each raise calls the handlers present when it starts, so a handler may add or remove others.
void StandInSurveySdk::RaiseCompleted(int reward) {
  auto handlers = completed_;
  for (auto& slot : handlers) slot.handler(reward);
}

void StandInSurveySdk::RaiseRejected() {
  auto handlers = rejected_;
  for (auto& slot : handlers) slot.handler();
}

ISurveySdk::HandlerId StandInSurveySdk::AddSurveyCompleted(CompletedHandler handler) {
  // Both event lists draw ids from one counter, the first being 1, so an id from one list matches
  // nothing in the other.
  completed_.push_back({++nextId_, std::move(handler)});
  return nextId_;
}

void StandInSurveySdk::RemoveSurveyCompleted(HandlerId id) {
  std::erase_if(completed_, [id](const auto& s) { return s.id == id; });
}

ISurveySdk::HandlerId StandInSurveySdk::AddUserRejectedSurvey(RejectedHandler handler) {
  rejected_.push_back({++nextId_, std::move(handler)});
  return nextId_;
}

void StandInSurveySdk::RemoveUserRejectedSurvey(HandlerId id) {
  std::erase_if(rejected_, [id](const auto& s) { return s.id == id; });
}

}  // namespace sdk
