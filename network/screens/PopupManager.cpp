/*
 * Runs one reusable popup through a cycle: ShowPopup resets the elements, swaps in the new
 * callbacks, switches on the parts its type needs and shows the panel; a button then goes through
 * Press, which raises the matching event and hides the panel. The showing_ counter, raised at each
 * accepted showing, links the two, since Press compares it before and after the callback. A hold
 * placed by HoldCurrentPopup makes ShowPopup return early, until Hide or ShowPopupOverHold clears
 * it.
 */
#include "network/screens/PopupManager.h"

#include <exception>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "network/client/QuosaGamesConstants.h"

namespace network {

namespace {
void SetActive(const engine::Ref<engine::GameObject>& go, bool value) {
  if (engine::GameObject* g = go.Get()) g->SetActive(value);
}
void Subscribe(engine::Event<>& event, PopupManager::Callback callback) {
  // Calling an empty std::function throws std::bad_function_call, so an empty callback is not
  // added.
  if (callback) event.Add(std::move(callback));
}
}  // namespace

void PopupManager::ShowPopup(PopupType type, const std::string& TITLE, const std::string& BODY, Callback OK,
                             Callback NO, Callback LATER, Callback CLOSE, Callback RATE_IT, IconStyle icon) {
  // The refusal comes before any state changes, so the held popup keeps its texts, callbacks and
  // answer state.
  if (isHeld()) {
    engine::Log::Info("Popup \"" + TITLE + "\" not shown: the popup on screen ends the run");
    return;
  }
  ++showing_;
  answered_ = false;
  type_ = type;

  // Everything is switched off first, because the previous popup may have had another type and
  // left its own buttons on.
  for (auto* go : {&BUTTON_OK, &BUTTON_NO, &BUTTON_LATER, &BUTTON_CLOSE, &BUTTON_RATE_IT, &ICON_PANEL, &RATING,
                   &POPUP_TITLE_OBJECT, &POPUP_BODY_OBJECT})
    SetActive(*go, false);
  if (engine::Slider* slider = RATING_SLIDER.Get()) slider->SetValue(0);

  // The popup on screen loses its callbacks for good.
  for (auto* event : {&OnButtonOK, &OnButtonNO, &OnButtonLATER, &OnButtonCLOSE, &OnButtonRATE_IT}) event->Clear();
  Subscribe(OnButtonOK, std::move(OK));
  Subscribe(OnButtonNO, std::move(NO));
  Subscribe(OnButtonLATER, std::move(LATER));
  Subscribe(OnButtonCLOSE, std::move(CLOSE));
  Subscribe(OnButtonRATE_IT, std::move(RATE_IT));

  SetActive(POPUP_TITLE_OBJECT, true);
  if (engine::Text* title = POPUP_TITLE.Get()) title->text = TITLE;

  switch (type) {
    case PopupType::Rating:
      SetActive(RATING, true);
      SetActive(BUTTON_LATER, true);
      SetActive(BUTTON_RATE_IT, true);
      break;
    case PopupType::Info:
    case PopupType::Question:
      SetActive(POPUP_BODY_OBJECT, true);
      if (engine::Text* body = POPUP_BODY.Get()) body->text = BODY;
      SetActive(BUTTON_OK, true);
      SetActive(type == PopupType::Info ? BUTTON_CLOSE : BUTTON_NO, true);
      break;
    default:
      break;  // the title alone
  }

  for (auto* go : {&ICON_PANEL, &ICON_HAPPY, &ICON_CONFUSED, &ICON_SAD}) SetActive(*go, false);
  const engine::Ref<engine::GameObject>* shownIcon = nullptr;
  switch (icon) {
    case IconStyle::HAPPY: shownIcon = &ICON_HAPPY; break;
    case IconStyle::CONFUSED: shownIcon = &ICON_CONFUSED; break;
    case IconStyle::SAD: shownIcon = &ICON_SAD; break;
    default: break;
  }
  if (shownIcon) {
    SetActive(ICON_PANEL, true);
    SetActive(*shownIcon, true);
  }

  // Also when already shown: a replacing popup changes its content in place.
  if (engine::AnimatedPanel* panel = animationManager.Get()) panel->Show();
}

// With nothing on screen this sets no hold, and it drops an earlier one.
void PopupManager::HoldCurrentPopup() { held_ = isShown(); }

// The panel is asked as well, so a hold whose popup is no longer shown blocks nothing.
bool PopupManager::isHeld() const { return held_ && isShown(); }

void PopupManager::ShowPopupOverHold(PopupType type, const std::string& TITLE, const std::string& BODY, Callback OK,
                                     Callback NO, Callback LATER, Callback CLOSE, Callback RATE_IT, IconStyle icon) {
  held_ = false;
  ShowPopup(type, TITLE, BODY, std::move(OK), std::move(NO), std::move(LATER), std::move(CLOSE), std::move(RATE_IT), icon);
}

void PopupManager::Press(engine::Event<>& callback, bool ratingAnswer, const std::function<void()>& after) {
  // Remembered to spot a replacement: if showing_ is 3 here and the callback's own ShowPopup makes
  // it 4, the numbers differ and the panel stays.
  const std::uint64_t showing = showing_;
  if (ratingAnswer && type_ == PopupType::Rating) {
    if (answered_) {
      Hide();
      return;
    }
    // Set before the callback runs: a callback that shows a new popup resets the flag for it, and
    // setting it afterwards would mark that new popup as answered.
    answered_ = true;
  }
  callback.Raise();
  if (after) after();
  // A callback that put up a new popup keeps it on screen.
  if (showing_ == showing) Hide();
}

void PopupManager::Action_OK() { Press(OnButtonOK, false); }
void PopupManager::Action_NO() { Press(OnButtonNO, false); }
void PopupManager::Action_LATER() { Press(OnButtonLATER, true); }
void PopupManager::Action_CLOSE() { Press(OnButtonCLOSE, false); }
// The store page opens after the caller's callback, and not at all for a second tap on an answered
// rating popup.
void PopupManager::Action_RATE_IT() { Press(OnButtonRATE_IT, true, [this] { OpenStorePage(); }); }

void PopupManager::OpenStorePage() {
  const std::string identifier = QuosaGamesConstants::IDENTIFIER();
  std::string failure;
  // Failures turn into text here, so an exception does not leave Press before it hides the popup.
  try {
    if (!engine::Platform::OpenStorePage(identifier))
      failure = "the store page of \"" + identifier + "\" did not open";
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "an unknown failure";
  }
  if (failure.empty()) return;
  engine::Log::Info("Something went wrong with the link to store function:");
  engine::Log::Error(failure);
}

void PopupManager::Hide() {
  held_ = false;
  if (engine::AnimatedPanel* panel = animationManager.Get()) panel->Hide();
}

bool PopupManager::isShown() const {
  const engine::AnimatedPanel* panel = animationManager.Get();
  return panel && panel->isShown();
}

}  // namespace network
