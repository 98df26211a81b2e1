// The package's popup: its layouts, icons and texts per type, replacement with its callbacks,
// the buttons (bound through the real UI), a popup put up from a button's own callback, the
// rating popup's one answer per showing, and the store page of Rate It.
#include <gtest/gtest.h>

#include <vector>

#include "PopupTestFixture.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"

using network::IconStyle;
using network::PopupType;

namespace {
// Shows popups of each type, presses their buttons and checks the layout, the callbacks that ran
// and the calls made to the platform. Shown holds one flag per popup part, so a whole layout is
// compared as a single value; Layout fills it from the live popup and Show puts up a popup whose
// callbacks write their names to a list. Buttons are pressed either by a click through the UI or
// by calling the Action_ method directly, which also reaches buttons the layout hides. isShown
// changes at once, while the panel turns inactive only after the animation, hence the Settle
// calls.
struct Shown {
  bool title, body, rating, ok, no, later, close, rateIt, iconPanel, happy, confused, sad;
  bool operator==(const Shown&) const = default;
};
// gtest finds this through the argument's namespace and prints a mismatch with it. The last four
// flags run together: "icons 1100" is the icon panel with the happy icon.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "title " << s.title << " body " << s.body << " rating " << s.rating << " ok " << s.ok << " no " << s.no
            << " later " << s.later << " close " << s.close << " rateIt " << s.rateIt << " icons " << s.iconPanel
            << s.happy << s.confused << s.sad;
}

class PopupManagerTest : public testsupport::PopupTest {
 protected:
  // Opening the store also records a link call, so only the store page entries are kept and one
  // press counts as one.
  std::vector<engine::PlatformCall> StorePages() const {
    std::vector<engine::PlatformCall> out;
    for (auto& c : platform.Calls())
      if (c.kind == engine::PlatformCallKind::OpenStorePage) out.push_back(c);
    return out;
  }
  // The values are matched to Shown's fields by position. All are bools, so two swapped entries
  // would still compile and only give wrong comparisons.
  Shown Layout() const {
    return {Active(popup.POPUP_TITLE_OBJECT), Active(popup.POPUP_BODY_OBJECT), Active(popup.RATING),
            Active(popup.BUTTON_OK),          Active(popup.BUTTON_NO),         Active(popup.BUTTON_LATER),
            Active(popup.BUTTON_CLOSE),       Active(popup.BUTTON_RATE_IT),    Active(popup.ICON_PANEL),
            Active(popup.ICON_HAPPY),         Active(popup.ICON_CONFUSED),     Active(popup.ICON_SAD)};
  }
  // Without a list every callback is null. With one, each callback keeps a pointer to it, so the
  // list must live as long as the popup may still run them.
  void Show(PopupType type, IconStyle icon, std::vector<std::string>* calls = nullptr) {
    auto note = [calls](const char* what) -> network::PopupManager::Callback {
      if (!calls) return nullptr;
      return [calls, what] { calls->push_back(what); };
    };
    // The callbacks go in as ok, no, later, close, rate. The expected names in the tests depend on
    // this order.
    popup.ShowPopup(type, "Title", "Body", note("ok"), note("no"), note("later"), note("close"), note("rate"), icon);
  }
};
}  // namespace

TEST_F(PopupManagerTest, EachTypeAndIconShowsItsLayout) {
  struct Case {
    PopupType type;
    IconStyle icon;
    Shown shown;
  };
  // The flags follow Shown's field order. Info, for example, has title, body, OK and close. The
  // last two cases use values outside the enums: an unknown type keeps title and icon but gets no
  // body or buttons, and an unknown icon hides the icon panel, as NONE does.
  const Case cases[] = {
      {PopupType::Rating, IconStyle::HAPPY, {1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0}},
      {PopupType::Info, IconStyle::CONFUSED, {1, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0}},
      {PopupType::Question, IconStyle::SAD, {1, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1}},
      {PopupType::Info, IconStyle::NONE, {1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
      {static_cast<PopupType>(7), IconStyle::HAPPY, {1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
      {PopupType::Question, static_cast<IconStyle>(9), {1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Packs both values into one number, the type in the tens and the icon in the units.
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + static_cast<int>(c.icon));
    // Moved off zero before each showing, so the zero expected below proves that ShowPopup resets
    // it.
    popup.RATING_SLIDER->SetValue(4);
    // The popup is never hidden between cases, so each type must also turn off the parts that the
    // case before it turned on.
    popup.ShowPopup(c.type, "T" + std::to_string(static_cast<int>(c.type)), "B", nullptr, nullptr, nullptr, nullptr,
                    nullptr, c.icon);
    EXPECT_EQ(Layout(), c.shown);
    EXPECT_EQ(popup.POPUP_TITLE->text, "T" + std::to_string(static_cast<int>(c.type)));
    EXPECT_EQ(popup.RATING_SLIDER->value(), 0);
    EXPECT_TRUE(popup.isShown());
    EXPECT_TRUE(view.panel->activeSelf());
  }
}

TEST_F(PopupManagerTest, ARatingPopupLeavesTheBodyAlone) {
  popup.ShowPopup(PopupType::Info, "I", "the info body", nullptr, nullptr, nullptr, nullptr, nullptr, IconStyle::NONE);
  // The rating layout hides the body object and does not write the text passed for it, so the info
  // text is still there.
  popup.ShowPopup(PopupType::Rating, "R", "ignored", nullptr, nullptr, nullptr, nullptr, nullptr, IconStyle::HAPPY);
  EXPECT_FALSE(Active(popup.POPUP_BODY_OBJECT));
  EXPECT_EQ(popup.POPUP_BODY->text, "the info body");
}

TEST_F(PopupManagerTest, ANewPopupReplacesTheShownOneWithItsCallbacks) {
  std::vector<std::string> first, second;
  Show(PopupType::Info, IconStyle::SAD, &first);
  Settle();
  // Only OK and No get callbacks this time, while the first popup had all five. Any old callback
  // left behind would land in first.
  popup.ShowPopup(PopupType::Question, "New", "New body", [&] { second.push_back("ok"); },
                  [&] { second.push_back("no"); }, nullptr, nullptr, nullptr, IconStyle::HAPPY);
  EXPECT_EQ(popup.POPUP_TITLE->text, "New");
  EXPECT_EQ(popup.POPUP_BODY->text, "New body");
  EXPECT_EQ(Layout(), (Shown{1, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0}));
  EXPECT_TRUE(popup.isShown()) << "changed in place";
  // All five actions are called, though a question shows only two buttons. No still runs after OK
  // has hidden the popup, because only a rating popup is limited to one answer.
  popup.Action_OK();
  popup.Action_CLOSE();
  popup.Action_NO();
  popup.Action_RATE_IT();
  popup.Action_LATER();
  EXPECT_TRUE(first.empty()) << "the replaced popup's callbacks never run";
  EXPECT_EQ(second, (std::vector<std::string>{"ok", "no"}));
}

TEST_F(PopupManagerTest, TheButtonsRunTheirCallbacksInOrderAndHideThePopup) {
  std::vector<std::string> calls;
  popup.ShowPopup(PopupType::Info, "T", "B", [&] { calls.push_back("given"); }, nullptr, nullptr, nullptr, nullptr,
                  IconStyle::NONE);
  // Has to come after ShowPopup, which drops the callbacks of the popup before it. The callback
  // given to ShowPopup sits first in the event, so it runs first.
  popup.OnButtonOK.Add([&] { calls.push_back("subscribed"); });
  Settle();
  ASSERT_TRUE(engine::UiTree::Click(*popup.BUTTON_OK.Get()));
  engine.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"given", "subscribed"}));
  EXPECT_FALSE(popup.isShown());
  // The popup counts as hidden right after the click; the panel needs the animation to end before
  // it is inactive.
  Settle();
  EXPECT_FALSE(view.panel->activeSelf());

  popup.Action_OK();  // pressed again before another popup: runs again
  // Two callbacks ran on each of two presses, which makes four.
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(PopupManagerTest, AnInfoPopupWithoutACloseCallbackStillClosesOnClose) {
  // With no callback given, the close button must hide the popup by itself.
  popup.ShowPopup(PopupType::Info, "T", "B", nullptr, nullptr, nullptr, nullptr, nullptr, IconStyle::NONE);
  Settle();
  EXPECT_TRUE(Active(popup.BUTTON_CLOSE));
  ASSERT_TRUE(engine::UiTree::Click(*popup.BUTTON_CLOSE.Get()));
  engine.Step();
  Settle();
  EXPECT_FALSE(popup.isShown());
  EXPECT_FALSE(view.panel->activeSelf());
}

TEST_F(PopupManagerTest, APopupPutUpByAButtonsCallbackStaysShown) {
  bool secondOk = false;
  popup.ShowPopup(PopupType::Question, "Sure?", "B",
                  [&] {
                    // Runs while the OK event is still being raised. The hide that normally
                    // follows a press must not then take down this new popup.
                    popup.ShowPopup(PopupType::Info, "Done", "It went through", [&] { secondOk = true; }, nullptr,
                                    nullptr, nullptr, nullptr, IconStyle::HAPPY);
                  },
                  nullptr, nullptr, nullptr, nullptr, IconStyle::CONFUSED);
  // Comes after the given callback in the same event. By its turn the popup has been replaced, so
  // the rest of the round must be skipped.
  popup.OnButtonOK.Add([] { ADD_FAILURE() << "a callback of the replaced popup ran"; });
  Settle();
  popup.Action_OK();
  Settle();
  EXPECT_TRUE(popup.isShown());
  EXPECT_TRUE(view.panel->activeSelf());
  EXPECT_EQ(popup.POPUP_TITLE->text, "Done");
  EXPECT_FALSE(secondOk) << "the new popup's OK did not run with the old one";
  popup.Action_OK();
  EXPECT_TRUE(secondOk);
  EXPECT_FALSE(popup.isShown());
}

TEST_F(PopupManagerTest, ARatingPopupTakesOneAnswerPerShowing) {
  std::vector<std::string> calls;
  Show(PopupType::Rating, IconStyle::HAPPY, &calls);
  popup.Action_RATE_IT();
  // The first answer uses up the showing, so neither this nor the Later below runs a callback or
  // opens another page.
  popup.Action_RATE_IT();  // a double tap
  popup.Action_LATER();
  EXPECT_EQ(calls, std::vector<std::string>{"rate"});
  EXPECT_EQ(StorePages().size(), 1u) << "one store page";
  EXPECT_FALSE(popup.isShown());

  calls.clear();
  // Showing the popup again allows one new answer. Later takes it this time, and the Rate It after
  // it is ignored.
  Show(PopupType::Rating, IconStyle::HAPPY, &calls);  // a new showing answers again
  popup.Action_LATER();
  popup.Action_LATER();
  popup.Action_RATE_IT();
  EXPECT_EQ(calls, std::vector<std::string>{"later"});

  calls.clear();
  Show(PopupType::Info, IconStyle::NONE, &calls);  // other popups keep running again
  popup.Action_OK();
  popup.Action_OK();
  EXPECT_EQ(calls, (std::vector<std::string>{"ok", "ok"}));
}

TEST_F(PopupManagerTest, RateItRunsItsCallbackThenOpensThisGamesStorePageThenHides) {
  bool storeOpenedBeforeCallback = false;
  popup.ShowPopup(PopupType::Rating, "Rate", "", nullptr, nullptr, nullptr, nullptr,
                  [&] { storeOpenedBeforeCallback = !platform.Calls().empty(); }, IconStyle::HAPPY);
  Settle();
  ASSERT_TRUE(engine::UiTree::Click(*popup.BUTTON_RATE_IT.Get()));
  engine.Step();
  auto calls = StorePages();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].argument, "org.vorlakin.test");
  EXPECT_TRUE(calls[0].accepted);
  EXPECT_EQ(platform.OpenedLinks(), std::vector<std::string>{"https://play.google.com/store/apps/details?id=org.vorlakin.test"});
  EXPECT_FALSE(storeOpenedBeforeCallback);
  EXPECT_FALSE(popup.isShown());
}

TEST_F(PopupManagerTest, AStorePageThatDoesNotOpenIsLoggedAndThePopupStillHides) {
  // Fails in two ways: first the package name is refused, then the name is valid but the platform
  // cannot open the link. Both must end in the same log lines and a hidden popup.
  for (bool invalidName : {true, false}) {
    SCOPED_TRACE(invalidName ? "an invalid package name" : "no browser");
    auto config = testsupport::TestNetworkConfig();
    if (invalidName) config.applicationIdentifier = "not a package name";
    // Lives for one pass of the loop, so the bad name does not carry over to the second.
    testsupport::ScopedNetworkSettings settings(config);
    platform.FailOpeningLinks(!invalidName);
    // Emptied on each pass, otherwise the lines logged by the first would satisfy the second.
    engine.log().Clear();
    bool called = false;
    popup.ShowPopup(PopupType::Rating, "Rate", "", nullptr, nullptr, nullptr, nullptr, [&] { called = true; },
                    IconStyle::HAPPY);
    popup.Action_RATE_IT();
    EXPECT_TRUE(called);
    EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Info, "Something went wrong with the link to store function:"));
    EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "did not open"));
    EXPECT_FALSE(popup.isShown());
  }
}

TEST_F(PopupManagerTest, ThePopupCanBePlacedUnderAnyElementOfACanvas) {
  engine::Canvas* other = engine::Ui::CreateCanvas("RootCanvas", 20);
  engine::GameObject* holder = engine::Ui::CreateElement("PackageRoot", &other->transform());
  // Built under a plain element here, where the fixture builds under a canvas transform.
  network::PopupView placed = network::BuildPopupView(*holder);
  EXPECT_EQ(engine::UiTree::PathOf(*placed.panel), "RootCanvas/PackageRoot/PopupManager/Popup");
  EXPECT_FALSE(placed.panel->activeSelf());
  // The fixture has a popup of its own, so the timer must be tied to the manager built with it and
  // not to the other one.
  EXPECT_EQ(placed.timer->popupManager.Get(), placed.manager);
  placed.manager->ShowPopup(PopupType::Question, "Q", "Body?", nullptr, nullptr, nullptr, nullptr, nullptr,
                            IconStyle::CONFUSED);
  Settle();
  // True only if every parent is active as well, not just the panel.
  EXPECT_TRUE(placed.panel->activeInHierarchy());
  EXPECT_EQ(engine::UiTree::TextOf(*placed.manager->POPUP_BODY_OBJECT.Get()), "Body?");
  EXPECT_TRUE(engine::UiTree::Dump().find("ButtonRATE_IT") != std::string::npos);
}
