// The rating prompt on a fake clock: seeded on the first try, at most once in two hours, gone
// after seven Laters or one Rate It; the stamp's stored form holds UTC, and a stamp that
// cannot be read counts as none.
#include <gtest/gtest.h>

#include <vector>

#include "PopupTestFixture.h"
#include "engine/ui/Text.h"
#include "network/client/TimeUtils.h"
#include "network/screens/RatingTimestamp.h"

using namespace std::chrono_literals;
using network::RatingPopupTimer;

namespace {
// Tests when the rating prompt may appear, on a clock moved by hand, and how the time of its last
// showing is stored. Two stored preferences decide: the stamp of the last showing, which must be
// at least two hours old, and a counter that Later lowers by one and Rate It sets to zero. Try
// makes one attempt and reports whether the prompt came up; answers go through the popup's own
// actions. The last test checks the stamp's text form by itself.
class RatingPromptTest : public testsupport::PopupTest {
 protected:
  // True when the prompt was shown (the popup now carries its title).
  bool Try(const std::string& title = "Enjoying the game?") {
    // Emptied first, so a title left by an earlier showing is not taken for a new one. The title
    // passed in must not be empty, or the result would be true without a popup.
    popup.POPUP_TITLE->text = "";
    timer.TryShowRatingPopup(title, [this] { calls.push_back("rate"); }, [this] { calls.push_back("later"); });
    return popup.POPUP_TITLE->text == title;
  }
  std::string Stamp() const { return engine::Stores::Prefs().GetString("rating_timestamp", "none"); }
  // The fallback of -1 tells a missing counter from a stored 0, which means that the prompt has
  // ended.
  int Times() const { return engine::Stores::Prefs().GetInt("ShowPopupTimes", -1); }
  std::vector<std::string> calls;
};
}  // namespace

TEST_F(RatingPromptTest, AFreshInstallSeedsTheCounterAndShowsAtOnce) {
  ASSERT_EQ(Times(), -1);
  ASSERT_TRUE(Try());
  // Showing alone does not lower the counter; only an answer does.
  EXPECT_EQ(Times(), 7);
  EXPECT_EQ(popup.shownType(), network::PopupType::Rating);
  EXPECT_TRUE(Active(popup.ICON_HAPPY));
  EXPECT_FALSE(Active(popup.POPUP_BODY_OBJECT));
  auto stamp = network::RatingTimestamp::Parse(Stamp());
  ASSERT_TRUE(stamp);
  EXPECT_EQ(*stamp, network::TimeUtils::GetCurrentTime());
  // The caller's callbacks have been handed to the popup, so none stay behind to run with a later
  // one.
  EXPECT_TRUE(timer.OnRateIt->Empty());
  EXPECT_TRUE(timer.OnLater->Empty());
}

TEST_F(RatingPromptTest, SevenLatersTwoHoursApartEndThePrompt) {
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(Try());
    // With the extra minute at the end of the pass this makes exactly two hours, which is enough
    // for the next Try. The refused try in between must not renew the stamp, or that next one
    // would fail.
    engine.clock().Advance(1h + 59min);
    EXPECT_FALSE(Try()) << "less than two hours after a showing";
    popup.Action_LATER();
    popup.Action_LATER();  // a double tap counts once
    // Falls from 6 on the first pass to 0 on the last.
    EXPECT_EQ(Times(), 6 - i);
    engine.clock().Advance(1min);
  }
  EXPECT_EQ(calls, std::vector<std::string>(7, "later"));
  // Far beyond two hours, so only the used-up counter can be the reason for the refusal.
  engine.clock().Advance(100h);
  EXPECT_FALSE(Try());
}

TEST_F(RatingPromptTest, OneRateItEndsThePromptAndRunsTheCallerFirst) {
  ASSERT_TRUE(Try());
  timer.OnRateIt->Add([] { ADD_FAILURE() << "collected for a later popup, never this one"; });
  // Added last, so it runs after the caller's callback and sees the counter already at zero.
  popup.OnButtonRATE_IT.Add([this] { calls.push_back("times=" + std::to_string(Times())); });
  popup.Action_RATE_IT();
  popup.Action_RATE_IT();
  EXPECT_EQ(calls, (std::vector<std::string>{"rate", "times=0"}));
  EXPECT_EQ(Times(), 0);
  engine.clock().Advance(48h);
  EXPECT_FALSE(Try());
}

TEST_F(RatingPromptTest, AShowingReplacedBeforeAnAnswerStillCountsForTheTime) {
  ASSERT_TRUE(Try());
  popup.ShowPopup(network::PopupType::Info, "Other", "", nullptr, nullptr, nullptr, nullptr, nullptr,
                  network::IconStyle::NONE);
  popup.Action_OK();
  EXPECT_EQ(Times(), 7) << "no counter lowered";
  engine.clock().Advance(1h);
  EXPECT_FALSE(Try());
  EXPECT_TRUE(calls.empty());
}

TEST_F(RatingPromptTest, AClockSetBackWaitsUntilTheStoredMomentIsTwoHoursPast) {
  ASSERT_TRUE(Try());
  const auto shownAt = engine.clock().UtcNow();
  // The stamp is now five hours ahead of the clock. That counts as too soon, not as unreadable.
  engine.clock().Set(shownAt - 5h);
  EXPECT_FALSE(Try());
  engine.clock().Set(shownAt + 1h);
  EXPECT_FALSE(Try());
  engine.clock().Set(shownAt + 2h);
  EXPECT_TRUE(Try());
}

TEST_F(RatingPromptTest, AStampThatCannotBeReadCountsAsNone) {
  for (const char* stamp : {"garbage", "", "123", "-1x", "99999999999999999999", "-4611686018427387904"}) {
    SCOPED_TRACE(stamp);
    engine::Stores::Prefs().SetString("rating_timestamp", stamp);
    // The clock stands still between passes, so a readable stamp would block every try after the
    // first.
    EXPECT_TRUE(Try());
    // The showing has replaced the bad text with a stamp that can be read.
    EXPECT_TRUE(network::RatingTimestamp::Parse(Stamp()));
  }
}

TEST(RatingTimestampTest, TheStoredFormSetsBit63AndKeepsUtcTicksInTheLow62Bits) {
  struct Case {
    std::int64_t ticks;
    const char* text;
  };
  // 2^63 = 9223372036854775808: the text is the ticks minus 2^63.
  for (const Case c : {Case{0, "-9223372036854775808"}, Case{638'000'000'000'000'000, "-8585372036854775808"},
                       Case{wire::UtcDateTime::kMaxTicks, "-6067993060854775809"}}) {
    auto moment = wire::UtcDateTime::FromTicks(c.ticks);
    ASSERT_TRUE(moment);
    // For the middle case, 638000000000000000 - 9223372036854775808 = -8585372036854775808.
    EXPECT_EQ(network::RatingTimestamp::Format(*moment), c.text);
    EXPECT_EQ(network::RatingTimestamp::Parse(c.text), moment);
  }
  EXPECT_FALSE(network::RatingTimestamp::Parse("5000"));                   // bit 63 clear
  EXPECT_FALSE(network::RatingTimestamp::Parse("-4611686018427387904"));   // both flag bits
  // Adding 2^63 gives 4223372036854775808 ticks. That still fits in 62 bits but is above
  // kMaxTicks, so the range check must refuse it.
  EXPECT_FALSE(network::RatingTimestamp::Parse("-5000000000000000000"));   // past the end of 9999
  // The same digits were accepted above; the leading space alone makes it invalid.
  EXPECT_FALSE(network::RatingTimestamp::Parse(" -8585372036854775808"));
}
