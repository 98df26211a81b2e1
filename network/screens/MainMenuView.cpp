/*
 * Builds the menu page, the share panel and the loader as object trees under the canvas, and
 * returns their pointers in a MainMenuView. BuildMainMenu creates the content column and fills it
 * from top to bottom, so the order of its calls is the order of the rows. Along the way the
 * builders store the objects they make in the fields of the page controller, the share controller
 * and the feedback controller, which is how those reach their labels, sections and sliders. All
 * three panels are returned inactive.
 */
#include "network/screens/MainMenuView.h"

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/MainMenuUIController.h"
#include "network/screens/OpenAppOrUrl.h"
#include "network/screens/OpenStore.h"
#include "network/screens/PackageUiParts.h"
#include "network/screens/ShareController.h"

namespace network {

using engine::GameObject;
using engine::Transform;
using engine::Vec2;

namespace {

// A row of a vertical layout; height 0 takes the height of what it holds.
GameObject* Filled(GameObject* row);
GameObject* Row(const std::string& name, Transform* parent, float height) {
  GameObject* go = engine::Ui::CreateElement(name, parent);
  if (height > 0) ui::SetHeight(go, height);
  return go;
}

// A row whose one child fills it.
GameObject* Filled(GameObject* row) {
  ui::AddLine(row, 0);
  return row;
}

// Returns the text component rather than its object, so callers can store it in a controller field
// or tint it directly.
engine::Text* LeftLabel(const std::string& name, Transform* parent, const std::string& text, int size,
                        engine::FontStyle style = engine::FontStyle::Normal) {
  return ui::AddLabel(engine::Ui::CreateElement(name, parent), text, size, style, engine::TextAnchor::MiddleLeft);
}

// A button that plays the click feedback before its action.
engine::Button* FeedbackButton(const std::string& name, Transform* parent, const std::string& label, engine::Color color,
                               HapticAndSoundController& switches, std::function<void()> action, int fontSize = 40) {
  GameObject* go = engine::Ui::CreateElement(name, parent);
  engine::Button* button = ui::AddButton(go, label, color, fontSize);
  button->onClick.AddPersistentCall(&switches, &HapticAndSoundController::PerformSoundAndHaptic);
  button->onClick.AddListener(std::move(action));
  return button;
}

// A two-position slider: value 1 on (filled), 0 off.
engine::Slider* Switch(const std::string& name, Transform* parent) {
  GameObject* go = engine::Ui::CreateElement(name, parent);
  ui::AddImage(go, "RoundButton", engine::Color{0.07f, 0.08f, 0.13f, 1}, true);
  GameObject* fill = engine::Ui::CreateStretched("Fill", &go->transform());
  // The fill is no raycast target, so a tap on the filled part is left to the slider's own
  // background.
  ui::AddImage(fill, "RoundButton", ui::kGreen, true)->raycastTarget = false;
  auto* slider = go->AddComponent<engine::Slider>();
  slider->minValue = 0;
  slider->maxValue = 1;
  // Whole numbers between 0 and 1 leave just the two end positions.
  slider->wholeNumbers = true;
  slider->fillRect = &engine::RectTransform::Require(*fill);
  return slider;
}

// The dimming layer is the panel's first child, so a card added afterwards comes later among the
// siblings. The layer and the card share one parent, and hiding the panel hides both.
GameObject* Backdrop(const std::string& name, Transform& canvas) {
  GameObject* panel = engine::Ui::CreateStretched(name, &canvas);
  ui::AddImage(engine::Ui::CreateStretched("Dim", &panel->transform()), "White", ui::kDim);  // takes the taps behind
  return panel;
}

GameObject* Card(GameObject* panel, Vec2 size, const std::string& title) {
  GameObject* card = engine::Ui::CreateAnchored("Card", &panel->transform(), {0.5f, 0.5f}, {0, 0}, size);
  ui::AddImage(card, "Panel", ui::kCard, true);
  // The title is 260 narrower than the card, leaving 130 on either side: 740 wide on the 1000-wide
  // menu card, 660 on the 920-wide share card.
  ui::AddLabel(engine::Ui::CreateAnchored("Title", &card->transform(), {0.5f, 1}, {0, -80}, {size.x - 260, 110}),
               title, 64, engine::FontStyle::Bold);
  return card;
}

// panel must be the animated panel that contains this card, since the button hides whatever it is
// given.
void CloseButton(GameObject* card, engine::AnimatedPanel* panel, HapticAndSoundController& switches) {
  GameObject* go = engine::Ui::CreateAnchored("CloseButton", &card->transform(), {1, 1}, {-85, -80}, {110, 110});
  engine::Button* button = ui::AddButton(go, "X", ui::kGrey, 52);
  button->onClick.AddPersistentCall(&switches, &HapticAndSoundController::PerformSoundAndHaptic);
  button->onClick.AddPersistentCall(panel, &engine::AnimatedPanel::Hide);
}

// Creates the guest block and the signed-in block side by side in the same column, followed by the
// two input rows. Nothing is chosen here: the objects are stored in the page's fields, and its
// Refresh decides which of them show.
void BuildProfile(Transform* content, MainMenuUIController& page, HapticAndSoundController& switches) {
  GameObject* signUp = Row("SendToSignUp", content, 0);
  ui::AddColumn(signUp, 14);
  page.sendToSignUp = signUp;
  ui::AddLabel(Row("SignUpText", &signUp->transform(), 130),
               "Sign in to keep your Game Points, sync them between games, invite friends and cash out.", 40);
  engine::Ref<MainMenuUIController> self(&page);
  // This name is spelled out here and again as main_menu::kSignIn; the two must stay equal for
  // lookups through that constant to find the button.
  FeedbackButton("MenuSignInButton", &Filled(Row("SignInRow", &signUp->transform(), 110))->transform(), "SIGN IN", ui::kGreen,
                 switches, [self] {
                   if (MainMenuUIController* p = self.Get()) p->OpenSignIn();
                 });

  GameObject* profile = Row("SignedUpProfile", content, 0);
  ui::AddColumn(profile, 8);
  page.signedUpProfile = profile;
  // The account labels start empty and get their text from the page's Refresh.
  page.email = LeftLabel("Email", &Filled(Row("EmailRow", &profile->transform(), 64))->transform(), "", 42);
  page.username = LeftLabel("Username", &Filled(Row("UsernameRow", &profile->transform(), 64))->transform(), "", 46,
                            engine::FontStyle::Bold);
  GameObject* invitedBy = Row("InvitedBy", &profile->transform(), 60);
  ui::AddLine(invitedBy, 10);
  LeftLabel("InvitedByCaption", &invitedBy->transform(), "Invited by", 38)->color = ui::kSoftInk;
  // The whole row is stored, so the caption disappears together with the name when there is no
  // referrer.
  page.invitedBy = invitedBy;
  page.invitedByUsername = LeftLabel("InvitedByUsername", &invitedBy->transform(), "", 38);
  GameObject* stats = Row("ShowInviteStats", &profile->transform(), 60);
  ui::AddLine(stats, 10);
  LeftLabel("JoinedCaption", &stats->transform(), "Friends joined", 38)->color = ui::kSoftInk;
  page.showInviteStats = stats;
  // "0" only stands until Refresh writes the account's count.
  page.joinedFriends = LeftLabel("JoinedFriends", &stats->transform(), "0", 38, engine::FontStyle::Bold);

  // Builds one input row, writes its input field into the field argument and returns the row
  // itself. Caller and page therefore hold both: the row to show or hide, the field to read the
  // typed text from.
  auto inputRow = [&](const std::string& name, const std::string& hint, void (MainMenuUIController::*confirm)(),
                      engine::Ref<engine::InputField>& field) {
    GameObject* row = Row(name, content, 110);
    // With forced expansion off, the button keeps its preferred width of 200 and the input, the
    // only flexible child, takes the rest.
    ui::AddLine(row, 16)->childForceExpandWidth = false;
    GameObject* input = engine::Ui::CreateElement("Input", &row->transform());
    input->AddComponent<engine::LayoutElement>()->flexibleWidth = 1;
    field = ui::AddInputField(input, hint);
    GameObject* set = engine::Ui::CreateElement("SetButton", &row->transform());
    set->AddComponent<engine::LayoutElement>()->preferredWidth = 200;
    engine::Button* button = ui::AddButton(set, "SET", ui::kBlue, 40);
    button->onClick.AddPersistentCall(&switches, &HapticAndSoundController::PerformSoundAndHaptic);
    // Calls the page's own confirm method, which reads the text from the field stored above when
    // the button is pressed.
    button->onClick.AddPersistentCall(&page, confirm);
    return row;
  };
  // Despite its name, setUsernameRow receives the input field; the row goes to usernameSection.
  page.usernameSection = inputRow("UsernameSection", "Choose a user name", &MainMenuUIController::setUsername,
                                  page.setUsernameRow);
  page.referralSection = inputRow("ReferralSection", "Who invited you?", &MainMenuUIController::setReferral,
                                  page.referral_username);
}

// Builds the two on/off rows and stores their sliders in the feedback controller, the same object
// whose toggles they call.
void BuildSwitches(Transform* content, HapticAndSoundController& switches) {
  auto switchRow = [&](const std::string& name, const std::string& caption, void (HapticAndSoundController::*toggle)()) {
    GameObject* row = Row(name, content, 90);
    ui::AddLine(row, 20)->childForceExpandWidth = false;
    LeftLabel("Caption", &row->transform(), caption, 44)->gameObject()->AddComponent<engine::LayoutElement>()->flexibleWidth = 1;
    engine::Slider* slider = Switch("Switch", &row->transform());
    slider->gameObject()->AddComponent<engine::LayoutElement>()->preferredWidth = 200;
    // The toggle takes no argument, so it is not told the slider's new value.
    slider->onValueChanged.AddPersistentCall(&switches, toggle);
    return slider;
  };
  switches.soundSlider = switchRow("SoundRow", "Sound", &HapticAndSoundController::ToggleSoundPref);
  switches.hapticSlider = switchRow("VibrationRow", "Vibration", &HapticAndSoundController::ToggleHapticPref);
}

void BuildLinks(Transform* content, HapticAndSoundController& switches, OpenAppOrUrl& links) {
  engine::Ref<OpenAppOrUrl> to(&links);
  // Turns a member function into a button action. The inner lambda copies the Ref and the member
  // pointer, so it stays valid after this function has returned, and it does nothing once the
  // links component is gone.
  auto call = [to](void (OpenAppOrUrl::*open)()) {
    return [to, open] {
      if (OpenAppOrUrl* l = to.Get()) (l->*open)();
    };
  };
  // Four buttons share this row, with a smaller font (30) than the three in the row below (34).
  GameObject* social = Row("SocialRow", content, 100);
  ui::AddLine(social, 12);
  FeedbackButton("Instagram", &social->transform(), "Instagram", ui::kBlue, switches,
                 call(&OpenAppOrUrl::OpenInstagramURL), 30);
  FeedbackButton("Facebook", &social->transform(), "Facebook", ui::kBlue, switches, call(&OpenAppOrUrl::OpenFacebookURL),
                 30);
  FeedbackButton("Twitter", &social->transform(), "Twitter", ui::kBlue, switches, call(&OpenAppOrUrl::OpenTwitterURL),
                 30);
  FeedbackButton("Telegram", &social->transform(), "Telegram", ui::kBlue, switches, call(&OpenAppOrUrl::OpenTelegramURL),
                 30);
  GameObject* pages = Row("LinksRow", content, 100);
  ui::AddLine(pages, 12);
  FeedbackButton("Help", &pages->transform(), "HELP", ui::kGrey, switches, call(&OpenAppOrUrl::OpenHelpURL), 34);
  FeedbackButton("Network", &pages->transform(), "QUOSA GAMES", ui::kGrey, switches, call(&OpenAppOrUrl::OpenQuosaURL),
                 34);
  // Needs no links component, so it captures nothing; the application identifier is read at the
  // press, not while the menu is built.
  FeedbackButton("RateUs", &pages->transform(), "RATE US", ui::kGrey, switches, [] {
    OpenStore::OpenPlatformSpecificStore(QuosaGamesConstants::IDENTIFIER(),
                                         std::string(QuosaGamesConstants::APPLE_APP_ID), "");
  }, 34);
}

// Returns the panel and also sets view.share, which the caller needs for the invite button. The
// controller sits on a holder around the panel, so deactivating the panel leaves the controller's
// own object active.
GameObject* BuildSharePanel(Transform& canvas, MainMenuView& view, HapticAndSoundController& switches) {
  GameObject* holder = engine::Ui::CreateStretched("ShareController", &canvas);
  view.share = holder->AddComponent<ShareController>();
  GameObject* panel = Backdrop("SharePanel", holder->transform());
  auto* animated = panel->AddComponent<engine::AnimatedPanel>();
  // The controller gets the same animated panel that the close button hides.
  view.share->animationManager = animated;
  GameObject* card = Card(panel, {920, 820}, "Invite your friends");
  CloseButton(card, animated, switches);
  Transform* c = &card->transform();
  ui::AddLabel(engine::Ui::CreateAnchored("Hint", c, {0.5f, 1}, {0, -220}, {820, 120}),
               "Friends who join with your code get 1000 extra points.", 40);
  GameObject* code = engine::Ui::CreateAnchored("Code", c, {0.5f, 1}, {0, -360}, {700, 120});
  ui::AddImage(code, "RoundButton", ui::kRow, true);
  // Created empty and handed to the share controller; no code is written into it here.
  view.share->codeLabel =
      ui::AddLabel(engine::Ui::CreateStretched("CodeText", &code->transform()), "", 56, engine::FontStyle::Bold);
  engine::Ref<ShareController> share(view.share);
  // The two buttons are 380 wide and centred 210 to either side of the middle: their inner edges
  // lie at -20 and 20, a gap of 40, and their outer edges at 400, inside the card's half width of
  // 460.
  GameObject* shareButton = engine::Ui::CreateAnchored("ShareButton", c, {0.5f, 0}, {-210, 130}, {380, 150});
  engine::Button* b = ui::AddButton(shareButton, "SHARE", ui::kGreen, 50);
  b->onClick.AddPersistentCall(&switches, &HapticAndSoundController::PerformSoundAndHaptic);
  b->onClick.AddPersistentCall(view.share, &ShareController::Share);
  GameObject* copyButton = engine::Ui::CreateAnchored("CopyButton", c, {0.5f, 0}, {210, 130}, {380, 150});
  b = ui::AddButton(copyButton, "COPY CODE", ui::kBlue, 46);
  b->onClick.AddPersistentCall(&switches, &HapticAndSoundController::PerformSoundAndHaptic);
  b->onClick.AddPersistentCall(view.share, &ShareController::CopyUsername);
  // Hidden only after everything is wired; the invite button asks the share controller to show it.
  panel->SetActive(false);
  return panel;
}

// Makes a full-size, nearly opaque cover (alpha 0.96) with no button of its own, so whoever holds
// the returned panel has to hide it again.
engine::AnimatedPanel* BuildLoader(Transform& canvas) {
  GameObject* panel = engine::Ui::CreateStretched("SolidLoader", &canvas);
  ui::AddImage(panel, "White", engine::Color{0.05f, 0.06f, 0.11f, 0.96f});
  ui::AddLabel(engine::Ui::CreateAnchored("LoadingText", &panel->transform(), {0.5f, 0.5f}, {0, 0}, {800, 120}),
               "Loading...", 60, engine::FontStyle::Bold);
  auto* animated = panel->AddComponent<engine::AnimatedPanel>();
  panel->SetActive(false);
  return animated;
}

}  // namespace

MainMenuView BuildMainMenu(Transform& canvas, HapticAndSoundController& switches, OpenAppOrUrl& links) {
  MainMenuView view;
  view.page = Backdrop("MainMenu", canvas);
  // Inactive while it is wired, so that its first enabling already knows its rows.
  view.page->SetActive(false);
  view.pagePanel = view.page->AddComponent<engine::AnimatedPanel>();
  view.controller = view.page->AddComponent<MainMenuUIController>();
  GameObject* card = Card(view.page, {1000, 1760}, "MENU");
  CloseButton(card, view.pagePanel, switches);

  // Read as the offset of its centre, -930 with a height of 1540 puts the content from 160 to 1700
  // below the card's top, which leaves the title's strip free and 60 at the bottom of the
  // 1760-high card.
  GameObject* content = engine::Ui::CreateAnchored("Content", &card->transform(), {0.5f, 1}, {0, -930}, {900, 1540});
  ui::AddColumn(content, 18)->childAlignment = engine::TextAnchor::UpperCenter;
  // The page lays out this rectangle again after each change, and AddMainMenuEntries puts its row
  // in it.
  view.controller->rootScrollVerticalLayout = &engine::RectTransform::Require(*content);
  Transform* c = &content->transform();
  BuildProfile(c, *view.controller, switches);

  // Must come before the invite button, which copies view.share into its action; built later, the
  // button would hold an empty Ref and do nothing.
  view.sharePanel = BuildSharePanel(canvas, view, switches);
  engine::Ref<ShareController> share(view.share);
  // AddMainMenuEntries searches for the name "InviteRow" to place its entries behind it. Under
  // another name the lookup gives -1 and the entries keep the place they were created in.
  FeedbackButton("InviteButton", &Filled(Row("InviteRow", c, 110))->transform(), "INVITE FRIENDS", ui::kGreen, switches, [share] {
    if (ShareController* s = share.Get()) s->ShowSharePopup();
  });
  BuildSwitches(c, switches);
  BuildLinks(c, switches, links);
  // Left empty here and returned through the view, so that debug buttons can be added to it;
  // outside development it is inactive.
  view.debugRow = Row("DebugRow", c, 90);
  ui::AddLine(view.debugRow, 12);
  view.debugRow->SetActive(QuosaGamesConstants::isDevelopment());

  // Built after the page and the share holder, so it is the last of the three among the canvas's
  // children.
  view.loader = BuildLoader(canvas);
  // The page is still inactive at this point. Activating it runs the controller's OnEnable, which
  // fills the rows from the account.
  return view;
}

}  // namespace network
