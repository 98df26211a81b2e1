/*
 * Assembles the popup from the root down: a holder with the manager and timer, below it the panel
 * with backdrop and card, and on the card the parts PopupManager switches on and off. The parts
 * the manager needs are stored in its references as they are made, so building is also the wiring.
 * Button clicks go straight to the manager's Action methods. The returned struct holds plain
 * pointers and owns nothing.
 */
#include "network/screens/PopupView.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/screens/PopupManager.h"
#include "network/screens/RatingPopupTimer.h"
#include "network/screens/ScaleInAnimation.h"
#include "network/screens/PackageUiParts.h"

namespace network {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {
using ui::kInk;
using ui::kCard;
using ui::kDim;
using ui::kGreen;
using ui::kGrey;
using ui::kGold;

GameObject* Element(const std::string& name, engine::Transform* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  return engine::Ui::CreateAnchored(name, parent, anchor, position, size);
}
GameObject* Stretched(const std::string& name, engine::Transform* parent) { return engine::Ui::CreateStretched(name, parent); }

engine::Image* AddImage(GameObject* go, const std::string& sprite, Color color, bool sliced = false) {
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite(sprite);
  image->color = color;
  if (sliced) image->type = engine::ImageType::Sliced;
  return image;
}

engine::Text* AddText(GameObject* go, const std::string& text, int size, engine::FontStyle style) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = kInk;
  t->alignment = engine::TextAnchor::MiddleCenter;
  t->fontStyle = style;
  t->raycastTarget = false;
  return t;
}

// Anchors the button to the parent's bottom centre, with position as the offset from there. The
// action comes as a member function pointer, so one builder serves all five buttons.
GameObject* MakeButton(const std::string& name, engine::Transform* parent, const std::string& label, Color color,
                       Vec2 position, PopupManager* manager, void (PopupManager::*action)()) {
  GameObject* go = Element(name, parent, {0.5f, 0}, position, {380, 150});
  auto* button = go->AddComponent<engine::Button>();
  button->targetGraphic = AddImage(go, "RoundButton", color, true);
  button->onClick.AddPersistentCall(manager, action);
  AddText(Stretched("Label", &go->transform()), label, 54, engine::FontStyle::Bold);
  return go;
}

GameObject* MakeIcon(const std::string& name, engine::Transform* parent, Color color, const std::string& face) {
  GameObject* go = Stretched(name, parent);
  AddImage(go, "RoundButton", color)->raycastTarget = false;
  AddText(Stretched("Face", &go->transform()), face, 110, engine::FontStyle::Bold);
  return go;
}

// Builds the slider from two images: the bar takes the taps, while the fill lets them through and
// is resized by the slider through fillRect. Whole steps from 0 to 5 give six possible values.
engine::Slider* MakeRating(GameObject* rating) {
  GameObject* bar = Element("Stars", &rating->transform(), {0.5f, 0.5f}, {0, -30}, {640, 56});
  AddImage(bar, "RoundButton", Color{0.08f, 0.09f, 0.14f, 1}, true);
  GameObject* fill = Stretched("Fill", &bar->transform());
  AddImage(fill, "RoundButton", kGold, true)->raycastTarget = false;
  auto* slider = bar->AddComponent<engine::Slider>();
  slider->minValue = 0;
  slider->maxValue = 5;
  slider->wholeNumbers = true;
  slider->fillRect = &engine::RectTransform::Require(*fill);
  AddText(Element("Hint", &rating->transform(), {0.5f, 0.5f}, {0, 50}, {760, 70}), "How do you like the game?", 44,
          engine::FontStyle::Normal);
  return slider;
}
}  // namespace

PopupView BuildPopupView(engine::Transform& parent) {
  PopupView view;
  view.holder = Stretched("PopupManager", &parent);
  // The manager and the timer sit on the holder, not on the panel, so switching the panel off
  // leaves them active.
  view.manager = view.holder->AddComponent<PopupManager>();
  view.timer = view.holder->AddComponent<RatingPopupTimer>();
  // The timer shows its prompt through this manager and checks it for a hold; without the link it
  // has no popup to show.
  view.timer->popupManager = view.manager;
  PopupManager& m = *view.manager;

  view.panel = Stretched("Popup", &view.holder->transform());
  m.animationManager = view.panel->AddComponent<engine::AnimatedPanel>();
  AddImage(Stretched("Dim", &view.panel->transform()), "White", kDim);  // takes the taps behind the card

  GameObject* card = Element("Card", &view.panel->transform(), {0.5f, 0.5f}, {0, 0}, {920, 1040});
  AddImage(card, "Panel", kCard, true);
  engine::Transform* c = &card->transform();

  m.ICON_PANEL = Element("IconPanel", c, {0.5f, 1}, {0, -170}, {240, 240});
  m.ICON_PANEL->AddComponent<ScaleInAnimation>()->duration = 0.3f;
  // The three faces fill the same frame, and ShowPopup turns on at most one of them.
  m.ICON_HAPPY = MakeIcon("IconHappy", &m.ICON_PANEL->transform(), kGreen, ":)");
  m.ICON_CONFUSED = MakeIcon("IconConfused", &m.ICON_PANEL->transform(), kGold, ":/");
  m.ICON_SAD = MakeIcon("IconSad", &m.ICON_PANEL->transform(), Color{0.86f, 0.3f, 0.3f, 1}, ":(");

  // Title and body each get two objects: the outer one is switched on and off, and the inner one
  // carries the text the manager writes.
  m.POPUP_TITLE_OBJECT = Element("TitleObject", c, {0.5f, 1}, {0, -380}, {840, 140});
  m.POPUP_TITLE = AddText(Stretched("Title", &m.POPUP_TITLE_OBJECT->transform()), "", 64, engine::FontStyle::Bold);
  m.POPUP_BODY_OBJECT = Element("BodyObject", c, {0.5f, 1}, {0, -630}, {840, 340});
  m.POPUP_BODY = AddText(Stretched("Body", &m.POPUP_BODY_OBJECT->transform()), "", 46, engine::FontStyle::Normal);
  // The rating shares the body's area, at 600 against 630 below the card's top, as no layout shows
  // both.
  m.RATING = Element("Rating", c, {0.5f, 1}, {0, -600}, {840, 240});
  m.RATING_SLIDER = MakeRating(m.RATING.Get());

  // Each layout shows two buttons side by side.
  m.BUTTON_OK = MakeButton("ButtonOK", c, "OK", kGreen, {-210, 130}, &m, &PopupManager::Action_OK);
  // The places lie at -210 and 210, 420 apart, so buttons 380 wide leave a gap of 40. OK and LATER
  // take the left place, NO, CLOSE and RATE IT the right, and no layout uses a place twice.
  m.BUTTON_NO = MakeButton("ButtonNO", c, "NO", kGrey, {210, 130}, &m, &PopupManager::Action_NO);
  m.BUTTON_CLOSE = MakeButton("ButtonCLOSE", c, "CLOSE", kGrey, {210, 130}, &m, &PopupManager::Action_CLOSE);
  m.BUTTON_LATER = MakeButton("ButtonLATER", c, "LATER", kGrey, {-210, 130}, &m, &PopupManager::Action_LATER);
  m.BUTTON_RATE_IT = MakeButton("ButtonRATE_IT", c, "RATE IT", kGreen, {210, 130}, &m, &PopupManager::Action_RATE_IT);

  // Until the first ShowPopup sorts them out, the card's parts are all switched on, so the panel
  // must start hidden.
  view.panel->SetActive(false);
  return view;
}

PopupView BuildPopupView(engine::GameObject& parent) { return BuildPopupView(parent.transform()); }

}  // namespace network
