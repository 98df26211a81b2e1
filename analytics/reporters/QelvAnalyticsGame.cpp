/*
 * Builds the level, skin, tutorial and custom events and measures how long a level takes.
 * LevelStart stamps the unscaled time on a record in the shared level list; LevelComplete and
 * LevelFail find the record by the level's decimal text, send their own event and then a second
 * one with the elapsed time through PostLevelTime. LevelStart has to come first for that time to
 * be the level's duration. The small Add helpers fill the parameter maps and differ in how they
 * treat missing values: some leave the key out, one keeps it with an empty value.
 */
#include "analytics/reporters/QelvAnalyticsGame.h"

#include <algorithm>
#include <cctype>
#include <deque>

#include "analytics/EventParam.h"
#include "analytics/reporters/FireAndForget.h"
#include "engine/RunState.h"
#include "engine/Time.h"

namespace analytics {

using Level = QelvAnalyticsGame::LevelAnalytics;

namespace {
// A deque keeps the records in place while new ones are appended, so a record handed out stays valid.
struct Levels {
  std::deque<Level> list;
};
// Both GetLevel and LevelCount reach the list through here. Records are appended and not removed,
// so the list grows by one for each distinct level text.
Levels& S() { return engine::RunState<Levels>(); }

double UnscaledNow() { return engine::Time::unscaledTimeAsDouble(); }

// 0 is a present value and is added; only nullopt is skipped.
void AddIfSet(EventParams& p, std::string_view key, const OptionalInt& value) {
  if (value) p.emplace(key, *value);
}
// An empty text counts as missing here, unlike in AddAlways.
void AddIfNonEmpty(EventParams& p, std::string_view key, const OptionalText& value) {
  if (value && !value->empty()) p.emplace(key, *value);
}
// Keeps the key even without a value: nullopt gives an empty std::any while "" stays an empty
// string, so the two can still be told apart.
void AddAlways(EventParams& p, std::string_view key, const OptionalText& value) {
  p.emplace(key, value ? std::any(*value) : std::any{});
}

// The optional texts that the level events share, gathered so that a builder captures one object
// and adds them in one fixed order.
struct Texts {
  OptionalText collection1, collection2, missionType, missionName;
  void AddTo(EventParams& p) const {
    AddIfNonEmpty(p, EventParam::LevelCollection1, collection1);
    AddIfNonEmpty(p, EventParam::LevelCollection2, collection2);
    AddIfNonEmpty(p, EventParam::MissionType, missionType);
    AddIfNonEmpty(p, EventParam::MissionName, missionName);
  }
};

// "missionID" as the level's decimal text, "missionAttempt" and "levelCount" as numbers.
void AddMission(EventParams& p, std::int32_t level, std::int32_t attemptNum) {
  // Level 7 becomes the text "7", the same text that GetLevel is searched with. PostLevelTime puts
  // the padded name "Level_0007" under this key instead, so readers of the events meet both forms.
  p.emplace(EventParam::MissionID, std::to_string(level));
  p.emplace(EventParam::MissionAttempt, attemptNum);
}

// The head of a level's start, complete and fail: the mission, then "levelCount" and the loop.
void AddLevelHead(EventParams& p, std::int32_t level, std::int32_t attemptNum, std::int32_t lvlCount,
                  const OptionalInt& levelLoop) {
  AddMission(p, level, attemptNum);
  p.emplace(EventParam::LevelCount, lvlCount);
  AddIfSet(p, EventParam::LevelLoop, levelLoop);
}

QelvGameEvent LevelEvent(QelvAnalyticsGameEventType kind) {
  QelvGameEvent e = NewEvent(QelvAnalyticsEventType::Level);
  e.EventType = kind;
  return e;
}
}  // namespace

Level::LevelAnalytics(std::string levelNumber) : _levelNumber(std::move(levelNumber)) {
  // The unsigned char parameter matters, as std::isdigit is undefined for negative char values
  // other than EOF. all_of is true for an empty range, so an empty level text counts as digits and
  // becomes "Level_0000".
  bool digits = std::all_of(_levelNumber.begin(), _levelNumber.end(),
                            [](unsigned char c) { return std::isdigit(c) != 0; });
  // Copied from the member, because the constructor's parameter has already been moved from.
  std::string text = _levelNumber;
  // The size test guards the unsigned subtraction, which would wrap for longer texts. "7" gets
  // three zeros and gives "Level_0007", "12345" gives "Level_12345", and "-3" is not all digits
  // and gives "Level_-3".
  if (digits && text.size() < 4) text.insert(0, 4 - text.size(), '0');
  _formattedLevelNumber = "Level_" + text;
}

Level& Level::ProgressionStart() {
  _levelStartedDate = UnscaledNow();
  return *this;
}

double Level::GetLevelTime() const { return UnscaledNow() - _levelStartedDate; }

Level& QelvAnalyticsGame::GetLevel(const std::string& levelName) {
  // A linear search on the exact text: "7" and "07" are two records, although both are formatted
  // as "Level_0007". The reference leads into the shared list, so a change made through it lasts.
  for (Level& level : S().list)
    if (level.LevelNumber() == levelName) return level;
  return S().list.emplace_back(levelName);
}

size_t QelvAnalyticsGame::LevelCount() { return S().list.size(); }

void QelvAnalyticsGame::LevelStart(std::int32_t level, std::int32_t lvlCount, std::int32_t attemptNum,
                                   OptionalInt levelLoop, OptionalText levelCollection1, OptionalText levelCollection2,
                                   OptionalText missionType, OptionalText missionName) {
  // Stamped outside the builder, so the start time is recorded even if building or logging the
  // event fails. Starting the same level again overwrites the stamp.
  GetLevel(std::to_string(level)).SetLevelStartedDate(UnscaledNow());
  Texts texts{std::move(levelCollection1), std::move(levelCollection2), std::move(missionType), std::move(missionName)};
  DispatchFireAndForget([=] {
    QelvGameEvent e = LevelEvent(EventType::Start);
    EventParams& p = *e.EventParams;
    AddLevelHead(p, level, attemptNum, lvlCount, levelLoop);
    texts.AddTo(p);
    return e;
  });
}

void QelvAnalyticsGame::LevelComplete(std::int32_t level, std::int32_t lvlCount, std::int32_t attemptNum,
                                      OptionalInt levelLoop, std::optional<QelvAnalyticsInApp::Reward> reward,
                                      OptionalText levelCollection1, OptionalText levelCollection2,
                                      OptionalText missionType, OptionalText missionName, OptionalInt missionProgress,
                                      OptionalInt timePerLevel) {
  // Without an earlier start this appends a record whose start is 0, and the time posted below is
  // then the whole unscaled clock value.
  Level& record = GetLevel(std::to_string(level));
  Texts texts{std::move(levelCollection1), std::move(levelCollection2), std::move(missionType), std::move(missionName)};
  DispatchFireAndForget([=] {
    QelvGameEvent e = LevelEvent(EventType::Complete);
    EventParams& p = *e.EventParams;
    AddLevelHead(p, level, attemptNum, lvlCount, levelLoop);
    // This time comes from the caller and is independent of the measured one that PostLevelTime
    // sends.
    AddIfSet(p, EventParam::TimeValue, timePerLevel);
    AddIfSet(p, EventParam::MissionProgress, missionProgress);
    if (reward) p.emplace(EventParam::Reward, *reward);
    texts.AddTo(p);
    return e;
  });
  // Goes out after the level event. The stamp is not cleared, so completing again without a new
  // start measures from the same moment.
  PostLevelTime(record);
}

void QelvAnalyticsGame::LevelFail(std::int32_t level, std::int32_t lvlCount, std::int32_t attemptNum,
                                  EventType eventType, OptionalInt levelLoop, OptionalText levelCollection1,
                                  OptionalText levelCollection2, OptionalText missionType, OptionalText missionName,
                                  OptionalInt missionProgress, OptionalInt timePerLevel) {
  Level& record = GetLevel(std::to_string(level));
  Texts texts{std::move(levelCollection1), std::move(levelCollection2), std::move(missionType), std::move(missionName)};
  DispatchFireAndForget([=] {
    // The kind is the caller's and passes through unchecked, whereas start, complete and restart
    // fix their own.
    QelvGameEvent e = LevelEvent(eventType);
    EventParams& p = *e.EventParams;
    AddLevelHead(p, level, attemptNum, lvlCount, levelLoop);
    AddIfSet(p, EventParam::TimeValue, timePerLevel);
    AddIfSet(p, EventParam::MissionProgress, missionProgress);
    texts.AddTo(p);
    return e;
  });
  PostLevelTime(record);
}

void QelvAnalyticsGame::LevelRestart(std::int32_t level, std::int32_t attemptNum, OptionalInt score,
                                     OptionalText levelCollection1, OptionalText levelCollection2,
                                     OptionalText missionType, OptionalText missionName) {
  // Only makes sure that a record exists. The start stamp is left alone, so the time keeps running
  // across a restart until LevelStart is called again.
  GetLevel(std::to_string(level));
  Texts texts{std::move(levelCollection1), std::move(levelCollection2), std::move(missionType), std::move(missionName)};
  DispatchFireAndForget([=] {
    QelvGameEvent e = LevelEvent(EventType::Restart);
    EventParams& p = *e.EventParams;
    AddMission(p, level, attemptNum);
    AddIfSet(p, EventParam::UserScore, score);
    texts.AddTo(p);
    return e;
  });
}

void QelvAnalyticsGame::PostLevelTime(const LevelAnalytics& levelAnalytics) {
  std::string name = levelAnalytics.FormattedLevelName();
  double started = levelAnalytics.LevelStartedDate();
  DispatchFireAndForget([=] {
    QelvGameEvent e = NewEvent(QelvAnalyticsEventType::Custom);
    e.EventType = EventType::Complete;
    EventParams& p = *e.EventParams;
    p.emplace(EventParam::MissionID, name);
    // For level 7 the message reads "Level_0007:Time:Level_0007".
    p.emplace(EventParam::Message, name + ":Time:" + name);
    // Subtracted as double and narrowed afterwards, which keeps short times accurate late in a
    // long run: 142.5 - 100.0 gives 42.5f. The entry holds a float, while NewHero stores text
    // under the same key.
    p.emplace(EventParam::MessageValue, static_cast<float>(UnscaledNow() - started));
    return e;
  });
}

void QelvAnalyticsGame::NewUnit(OptionalText skinType, OptionalText skinName, OptionalText unlockType,
                                std::int32_t level, std::int32_t attemptNum, OptionalText skinRarity) {
  DispatchFireAndForget([=] {
    QelvGameEvent e = NewEvent(QelvAnalyticsEventType::Skin);
    EventParams& p = *e.EventParams;
    AddMission(p, level, attemptNum);
    // The skin entries use AddAlways, so their keys are present on each of these events, with an
    // empty value where the caller gave none.
    AddAlways(p, EventParam::SkinType, skinType);
    AddAlways(p, EventParam::SkinName, skinName);
    AddAlways(p, EventParam::SkinRarity, skinRarity);
    AddAlways(p, EventParam::UnlockType, unlockType);
    return e;
  });
}

void QelvAnalyticsGame::TutorialStep(const std::string& step) {
  DispatchFireAndForget([=] {
    QelvGameEvent e = NewEvent(QelvAnalyticsEventType::Tutorial);
    e.EventParams->emplace(EventParam::LevelStepName, step);
    return e;
  });
}

void QelvAnalyticsGame::NewHero(const std::string& name, const std::string& value, std::int32_t level,
                                std::int32_t attemptNum, OptionalInt score, OptionalText missionType,
                                OptionalText missionName, OptionalInt missionProgress) {
  DispatchFireAndForget([=] {
    QelvGameEvent e = NewEvent(QelvAnalyticsEventType::Custom);
    EventParams& p = *e.EventParams;
    AddMission(p, level, attemptNum);
    p.emplace(EventParam::Message, name);
    p.emplace(EventParam::MessageValue, value);
    AddIfSet(p, EventParam::UserScore, score);
    AddIfSet(p, EventParam::MissionProgress, missionProgress);
    AddIfNonEmpty(p, EventParam::MissionType, missionType);
    AddIfNonEmpty(p, EventParam::MissionName, missionName);
    return e;
  });
}

void QelvAnalyticsGame::GdprShowEvent(const std::string& name, const std::string& country, bool consentDialogState) {
  DispatchFireAndForget([=] {
    QelvGameEvent e = NewEvent(QelvAnalyticsEventType::Custom);
    EventParams& p = *e.EventParams;
    p.emplace("event_name", name);
    p.emplace("country_code", country);
    // The flag is sent as text, and the std::string wrapper keeps the entry from holding a bare
    // pointer.
    p.emplace("consent_dialog_state", std::string(consentDialogState ? "Applies" : "DoesNotApply"));
    return e;
  });
}

}  // namespace analytics
