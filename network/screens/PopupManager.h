// The package's one popup. A new popup replaces the one on screen at once, with its callbacks
// (there is no queue): every ShowPopup drops the callbacks it finds, and the earlier popup's
// never run, not even when the replacement happens inside one of them. Each of the five
// buttons runs its callback and then hides the popup, unless that callback put up a new popup,
// which then stays. A button pressed again before the next popup runs its callback again,
// except on a rating popup: there RATE IT and LATER answer once per showing between them, so
// a double tap cannot pay twice or count two answers. RATE IT also opens this game's store
// page; a page that does not open is logged and the popup still hides. A popup that ends the
// run (the version gate's) may be held: until one of its buttons hides it, other popups are
// refused and logged by title, but for those shown over the hold. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "network/screens/PopupTypes.h"

namespace engine {
class AnimatedPanel;
class GameObject;
class Slider;
class Text;
}  // namespace engine

namespace network {

class PopupManager : public engine::Component {
 public:
  using Callback = std::function<void()>;

  // Scene data.
  engine::Ref<engine::GameObject> BUTTON_OK;
  engine::Ref<engine::GameObject> BUTTON_NO;
  engine::Ref<engine::GameObject> BUTTON_LATER;
  engine::Ref<engine::GameObject> BUTTON_CLOSE;
  engine::Ref<engine::GameObject> BUTTON_RATE_IT;
  engine::Ref<engine::GameObject> ICON_HAPPY;
  engine::Ref<engine::GameObject> ICON_CONFUSED;
  engine::Ref<engine::GameObject> ICON_SAD;
  engine::Ref<engine::GameObject> ICON_PANEL;
  engine::Ref<engine::Slider> RATING_SLIDER;  // set to 0 at every showing; never read
  engine::Ref<engine::AnimatedPanel> animationManager;
  engine::Ref<engine::GameObject> RATING;
  engine::Ref<engine::GameObject> POPUP_TITLE_OBJECT;
  engine::Ref<engine::GameObject> POPUP_BODY_OBJECT;
  engine::Ref<engine::Text> POPUP_TITLE;
  engine::Ref<engine::Text> POPUP_BODY;

  // The buttons' callbacks; subscribe and unsubscribe through them.
  engine::Event<> OnButtonOK;
  engine::Event<> OnButtonNO;
  engine::Event<> OnButtonLATER;
  engine::Event<> OnButtonCLOSE;
  engine::Event<> OnButtonRATE_IT;

  // Any callback may be empty: it is not subscribed, and its button only hides the popup.
  void ShowPopup(PopupType type, const std::string& TITLE, const std::string& BODY, Callback OK, Callback NO,
                 Callback LATER, Callback CLOSE, Callback RATE_IT, IconStyle icon);

  // Holds the popup on screen until one of its buttons hides it.
  void HoldCurrentPopup();
  // Shows a popup also over a held one, which it replaces (the hold ends with it).
  void ShowPopupOverHold(PopupType type, const std::string& TITLE, const std::string& BODY, Callback OK, Callback NO,
                         Callback LATER, Callback CLOSE, Callback RATE_IT, IconStyle icon);
  bool isHeld() const;

  // The buttons' click handlers.
  void Action_OK();
  void Action_NO();
  void Action_LATER();
  void Action_CLOSE();
  void Action_RATE_IT();

  PopupType shownType() const { return type_; }
  bool isShown() const;

 private:
  void Press(engine::Event<>& callback, bool ratingAnswer, const std::function<void()>& after = {});
  void OpenStorePage();
  void Hide();
  PopupType type_ = PopupType::Info;
  std::uint64_t showing_ = 0;  // counts the showings, so a press knows whether its callback put up another
  bool answered_ = false;      // a rating popup's RATE IT or LATER has run in this showing
  bool held_ = false;
};

}  // namespace network
