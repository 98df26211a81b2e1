// Level reporters: start, completion, failure and restart with the time spent in the level,
// skin unlocks, tutorial steps, custom values and the consent window. Each dispatches its event
// as a fire-and-forget task: the event is on the bus when the call returns, and no failure
// reaches the caller. The level list remembers, per level text, when the level was last started.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/QelvAnalyticsTypes.h"
#include "analytics/reporters/QelvAnalyticsInApp.h"

namespace analytics {

using OptionalInt = std::optional<std::int32_t>;
using OptionalText = std::optional<std::string>;

class QelvAnalyticsGame {
 public:
  using EventType = QelvAnalyticsGameEventType;

  class LevelAnalytics {
   public:
    explicit LevelAnalytics(std::string levelNumber);
    // "Level_" and the level text, left-padded with "0" to 4 characters when all digits.
    const std::string& FormattedLevelName() const { return _formattedLevelNumber; }
    const std::string& LevelNumber() const { return _levelNumber; }
    void SetLevelNumber(std::string value) { _levelNumber = std::move(value); }
    LevelAnalytics& ProgressionStart();
    // Seconds of unscaled time since the level was last started.
    double GetLevelTime() const;
    double LevelStartedDate() const { return _levelStartedDate; }
    void SetLevelStartedDate(double unscaledTime) { _levelStartedDate = unscaledTime; }

   private:
    std::string _formattedLevelNumber;
    // Unscaled seconds since the application started; 0 until the level is started.
    double _levelStartedDate = 0;
    std::string _levelNumber;
  };

  QelvAnalyticsGame() = default;

  // The record whose level text equals levelName exactly, appended when new.
  static LevelAnalytics& GetLevel(const std::string& levelName);
  static size_t LevelCount();

  static void LevelStart(std::int32_t level, std::int32_t lvlCount, std::int32_t attemptNum,
                         OptionalInt levelLoop = std::nullopt, OptionalText levelCollection1 = std::nullopt,
                         OptionalText levelCollection2 = std::nullopt, OptionalText missionType = std::nullopt,
                         OptionalText missionName = std::nullopt);
  static void LevelComplete(std::int32_t level, std::int32_t lvlCount, std::int32_t attemptNum,
                            OptionalInt levelLoop = std::nullopt,
                            std::optional<QelvAnalyticsInApp::Reward> reward = std::nullopt,
                            OptionalText levelCollection1 = std::nullopt, OptionalText levelCollection2 = std::nullopt,
                            OptionalText missionType = std::nullopt, OptionalText missionName = std::nullopt,
                            OptionalInt missionProgress = std::nullopt, OptionalInt timePerLevel = std::nullopt);
  static void LevelFail(std::int32_t level, std::int32_t lvlCount, std::int32_t attemptNum, EventType eventType,
                        OptionalInt levelLoop = std::nullopt, OptionalText levelCollection1 = std::nullopt,
                        OptionalText levelCollection2 = std::nullopt, OptionalText missionType = std::nullopt,
                        OptionalText missionName = std::nullopt, OptionalInt missionProgress = std::nullopt,
                        OptionalInt timePerLevel = std::nullopt);
  static void LevelRestart(std::int32_t level, std::int32_t attemptNum, OptionalInt score = std::nullopt,
                           OptionalText levelCollection1 = std::nullopt, OptionalText levelCollection2 = std::nullopt,
                           OptionalText missionType = std::nullopt, OptionalText missionName = std::nullopt);
  // The level's time as a Custom event of level kind Complete.
  static void PostLevelTime(const LevelAnalytics& levelAnalytics);
  static void NewUnit(OptionalText skinType, OptionalText skinName, OptionalText unlockType, std::int32_t level,
                      std::int32_t attemptNum, OptionalText skinRarity = std::nullopt);
  static void TutorialStep(const std::string& step);
  static void NewHero(const std::string& name, const std::string& value, std::int32_t level, std::int32_t attemptNum,
                      OptionalInt score = std::nullopt, OptionalText missionType = std::nullopt,
                      OptionalText missionName = std::nullopt, OptionalInt missionProgress = std::nullopt);
  static void GdprShowEvent(const std::string& name, const std::string& country, bool consentDialogState);
};

}  // namespace analytics
