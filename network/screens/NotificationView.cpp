/*
 * Builds the notification UI in code and wires it to its controllers. PlaceNotificationUi is the
 * entry point: it creates the controllers on an object of their own, has the page, the card layer
 * and the how-to panel built on the canvas, then hooks the badge and the page to the small menu's
 * button. Rows and cards are not built here at once; the controller receives template functions
 * and calls them when it has something to show. Sibling order on the canvas decides what covers
 * what, so the order of the build calls matters.
 */
#include "network/screens/NotificationView.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/screens/ImportantNotificationCloseCallback.h"
#include "network/screens/NotificationDotUIController.h"
#include "network/screens/NotificationItemUIController.h"
#include "network/screens/NotificationUIController.h"
#include "network/screens/PopupView.h"
#include "network/screens/RatingPopupTimer.h"
#include "network/screens/SmallMenuUIController.h"
#include "network/screens/SpecialPopupController.h"
#include "network/screens/TimerProgressBarUIController.h"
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
const Color kSoftInk{0.8f, 0.84f, 0.92f, 1};
const Color kNormalRow{0.2f, 0.23f, 0.34f, 1};
// The urgent and event colours are shared by the rows and by the cards' bands and timer bars; the
// badge uses the urgent one too.
const Color kUrgent{0.78f, 0.26f, 0.24f, 1};
const Color kEvent{0.55f, 0.36f, 0.85f, 1};

GameObject* Element(const std::string& name, engine::Transform* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  return engine::Ui::CreateAnchored(name, parent, anchor, position, size);
}

engine::Image* AddImage(GameObject* go, const std::string& sprite, Color color, bool sliced = true) {
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite(sprite);
  image->color = color;
  if (sliced) image->type = engine::ImageType::Sliced;
  return image;
}

// Text takes no raycasts, so a tap on a label goes to whatever lies behind it, such as the
// button's image.
engine::Text* AddText(GameObject* go, const std::string& text, int size, engine::FontStyle style,
                      engine::TextAnchor alignment = engine::TextAnchor::MiddleLeft, Color color = kInk) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = alignment;
  t->fontStyle = style;
  t->raycastTarget = false;
  return t;
}

// The image serves as the button's target graphic and catches the taps; the label is a child
// stretched over it.
engine::Button* AddButton(GameObject* go, const std::string& label, Color color, int fontSize = 48) {
  auto* button = go->AddComponent<engine::Button>();
  button->targetGraphic = AddImage(go, "RoundButton", color);
  AddText(engine::Ui::CreateStretched("Label", &go->transform()), label, fontSize, engine::FontStyle::Bold,
          engine::TextAnchor::MiddleCenter);
  return button;
}

// Title, date and message in the given area; the filler on the item.
void AddItemTexts(GameObject* item, float width, float height, int titleSize, int bodySize) {
  auto* filler = item->AddComponent<NotificationItemUIController>();
  // Leaves 30 units free on each side. For a 900 wide row inner is 840: the title spans -420 to
  // 240 from the centre and the date 240 to 420, so the two meet without overlapping.
  const float inner = width - 60;
  filler->title = AddText(Element("Title", &item->transform(), {0.5f, 1}, {-90, -45}, {inner - 180, 60}), "", titleSize,
                          engine::FontStyle::Bold);
  filler->date = AddText(Element("Date", &item->transform(), {0.5f, 1}, {inner / 2 - 90, -45}, {180, 50}), "", 30,
                         engine::FontStyle::Normal, engine::TextAnchor::MiddleRight, kSoftInk);
  // The message starts 75 below the top and is height - 110 tall, which leaves 35 under it: in a
  // 200 high row it is 90 tall and centred at -120.
  filler->description = AddText(Element("Description", &item->transform(), {0.5f, 1}, {0, -75 - (height - 110) / 2},
                                        {inner, height - 110}),
                                "", bodySize, engine::FontStyle::Normal, engine::TextAnchor::UpperLeft, kSoftInk);
}

NotificationUIController::ItemTemplate RowTemplate(const std::string& name, Color color) {
  // The name and the colour are captured by value, because the controller calls the template long
  // after this function has returned.
  return [name, color](engine::Transform& parent) {
    GameObject* row = engine::Ui::CreateElement(name, &parent);
    engine::RectTransform::Require(*row).SetSizeDelta({900, 200});
    // The list's column controls its children's height, so the row states its 200 here as well;
    // the size delta alone would not hold inside the layout.
    auto* layout = row->AddComponent<engine::LayoutElement>();
    layout->preferredHeight = 200;
    layout->minHeight = 200;
    AddImage(row, "Panel", color)->raycastTarget = false;
    AddItemTexts(row, 900, 200, 40, 32);
    return row;
  };
}

NotificationUIController::ItemTemplate CardTemplate(const std::string& name, const std::string& badge, Color color) {
  // From the top of the 380 high card, the band takes 0 to 60, the body 80 to 320 and the timer
  // bar 350 to 366. A change to one height has to be carried through the positions of the others.
  return [name, badge, color](engine::Transform& parent) {
    GameObject* card = Element(name, &parent, {0.5f, 1}, {0, -330}, {960, 380});
    card->SetActive(false);  // its panel shows it
    auto* panel = card->AddComponent<engine::AnimatedPanel>();
    // The card animates in scaled game time, so it stands still when the game's time scale is
    // zero.
    panel->unscaledTime = false;
    AddImage(card, "Panel", kCard);
    GameObject* band = Element("Band", &card->transform(), {0.5f, 1}, {0, -30}, {960, 60});
    AddImage(band, "Panel", color)->raycastTarget = false;
    AddText(engine::Ui::CreateStretched("Kind", &band->transform()), badge, 34, engine::FontStyle::Bold,
            engine::TextAnchor::MiddleCenter);
    GameObject* body = Element("Body", &card->transform(), {0.5f, 1}, {0, -200}, {960, 240});
    AddItemTexts(body, 960, 240, 46, 36);

    GameObject* barBack = Element("TimerBack", &card->transform(), {0.5f, 0}, {0, 22}, {900, 16});
    AddImage(barBack, "RoundButton", Color{0.08f, 0.09f, 0.14f, 1})->raycastTarget = false;
    GameObject* barFill = engine::Ui::CreateStretched("TimerFill", &barBack->transform());
    // Not sliced, since the type is set to Filled next: the timer shows its progress through the
    // horizontal fill of this image.
    engine::Image* fill = AddImage(barFill, "White", color, false);
    fill->type = engine::ImageType::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->raycastTarget = false;
    card->AddComponent<TimerProgressBarUIController>()->progressBar = fill;

    // Created after the band, so it is drawn over the band's right end.
    GameObject* closeObject = Element("CardClose", &card->transform(), {1, 1}, {-50, -30}, {80, 60});
    auto* close = closeObject->AddComponent<ImportantNotificationCloseCallback>();
    // Only the click is wired here. The controller sets the OnClose that this leads to each time
    // it shows a card, because the callback has to know which card it ends.
    AddButton(closeObject, "X", kGrey, 38)->onClick.AddPersistentCall(close, &ImportantNotificationCloseCallback::ExecuteCallback);
    return card;
  };
}
}  // namespace

GameObject* BuildNotificationPage(engine::Transform& canvas, NotificationUIController& controller) {
  GameObject* page = engine::Ui::CreateStretched("NotificationsPage", &canvas);
  controller.notificationsPage = page->AddComponent<engine::AnimatedPanel>();
  // The backdrop comes first among the page's children, so it lies behind the card, and it keeps
  // its raycasts so that taps do not reach the game.
  AddImage(engine::Ui::CreateStretched("Dim", &page->transform()), "White", kDim, false);
  GameObject* card = Element("PageCard", &page->transform(), {0.5f, 0.5f}, {0, 0}, {980, 1560});
  AddImage(card, "Panel", kCard);
  AddText(Element("Title", &card->transform(), {0.5f, 1}, {0, -80}, {900, 100}), "Notifications", 64,
          engine::FontStyle::Bold, engine::TextAnchor::MiddleCenter);

  // The second number is the top margin plus half the height: 160 + 580 puts the list's top edge
  // 160 below the card's top, under the title.
  GameObject* list = Element("NotificationList", &card->transform(), {0.5f, 1}, {0, -160 - 580}, {900, 1160});
  auto* column = list->AddComponent<engine::VerticalLayoutGroup>();
  column->spacing = 16;
  column->childControlWidth = true;
  column->childControlHeight = true;
  column->childForceExpandWidth = true;
  // Rows fill the width but are not stretched in height, so a short list stays packed at the top.
  column->childForceExpandHeight = false;
  column->childAlignment = engine::TextAnchor::UpperCenter;
  controller.notificationsPageScrollListRoot = list;

  GameObject* none = Element("NoNotifications", &card->transform(), {0.5f, 0.5f}, {0, 60}, {900, 120});
  AddText(none, "No notifications yet", 46, engine::FontStyle::Normal, engine::TextAnchor::MiddleCenter, kSoftInk);
  // Hidden until a refresh finds nothing to list.
  none->SetActive(false);
  controller.NoNotificationsMessage = none;

  controller.notificationDisplayItemTemplate = RowTemplate("NotificationRow", kNormalRow);
  controller.urgentNotificationDisplayItemTemplate = RowTemplate("UrgentNotificationRow", kUrgent);
  controller.eventNotificationDisplayItemTemplate = RowTemplate("EventNotificationRow", kEvent);

  GameObject* close = Element("NotificationsClose", &card->transform(), {0.5f, 0}, {0, 110}, {420, 140});
  AddButton(close, "CLOSE", kGreen, 52)->onClick.AddPersistentCall(&controller, &NotificationUIController::ClosePage);
  page->SetActive(false);
  return page;
}

GameObject* BuildNotificationCards(engine::Transform& canvas, NotificationUIController& controller) {
  // No backdrop: only the card itself takes taps.
  GameObject* layer = engine::Ui::CreateStretched("ImportantNotifications", &canvas);
  auto* panel = layer->AddComponent<engine::AnimatedPanel>();
  // Like the cards on it, the layer animates in game time.
  panel->unscaledTime = false;
  controller.ImportantNotificationPanel = panel;
  controller.ImportantNotificationUrgentTemplate = CardTemplate("UrgentNotificationCard", "URGENT", kUrgent);
  controller.ImportantNotificationEventTemplate = CardTemplate("EventNotificationCard", "EVENT", kEvent);
  layer->SetActive(false);
  return layer;
}

NotificationDotUIController* AddNotificationBadge(GameObject& button) {
  // The centre sits 8 inside the corner and half the dot is 26, so it sticks out 18 past the
  // button's top and right edges.
  GameObject* dot = Element("NotificationDot", &button.transform(), {1, 1}, {-8, -8}, {52, 52});
  AddImage(dot, "RoundButton", kUrgent, false)->raycastTarget = false;
  engine::Text* count = AddText(engine::Ui::CreateStretched("Count", &dot->transform()), "", 30, engine::FontStyle::Bold,
                                engine::TextAnchor::MiddleCenter);
  // The controller goes on the button rather than on the dot, so it stays active while the dot is
  // hidden.
  auto* badge = button.AddComponent<NotificationDotUIController>();
  badge->dotSign = dot;
  badge->notificationText = count;
  dot->SetActive(false);
  return badge;
}

GameObject* BuildHowToPanel(engine::Transform& canvas) {
  GameObject* panelObject = engine::Ui::CreateStretched("HowToPopup", &canvas);
  auto* panel = panelObject->AddComponent<engine::AnimatedPanel>();
  AddImage(engine::Ui::CreateStretched("Dim", &panelObject->transform()), "White", kDim, false);
  GameObject* card = Element("Card", &panelObject->transform(), {0.5f, 0.5f}, {0, 0}, {920, 1100});
  AddImage(card, "Panel", kCard);
  AddText(Element("Title", &card->transform(), {0.5f, 1}, {0, -110}, {840, 120}), "How to earn", 64, engine::FontStyle::Bold,
          engine::TextAnchor::MiddleCenter);
  const char* steps =
      "1. Pull the slingshot, aim and let go to knock the model down.\n\n"
      "2. After a level, watch a video to collect Game Points.\n\n"
      "3. Energy refills every six hours.\n\n"
      "4. Sign in to keep your points and cash them out.";
  // The text box ends 30 below the title's box and 65 above the button's; longer steps or a larger
  // font need these sizes checked.
  AddText(Element("Steps", &card->transform(), {0.5f, 0.5f}, {0, 30}, {800, 640}), steps, 42, engine::FontStyle::Normal,
          engine::TextAnchor::UpperLeft, kSoftInk);
  GameObject* close = Element("HowToClose", &card->transform(), {0.5f, 0}, {0, 120}, {420, 150});
  // The button hides the panel directly, so closing it needs no controller.
  AddButton(close, "GOT IT", kGreen, 54)->onClick.AddPersistentCall(panel, &engine::AnimatedPanel::Hide);
  panelObject->SetActive(false);
  return panelObject;
}

NotificationUIController* PlaceNotificationUi(GameObject& root, engine::Transform& canvas, GameObject& smallMenu,
                                              const PopupView& popup) {
  // The controllers live outside the canvas panels, so they keep hearing store updates and running
  // their frame hooks while the page and the card layer are hidden.
  GameObject* holder = GameObject::Create("Notifications", &root.transform());
  auto* page = holder->AddComponent<NotificationUIController>();
  auto* prompts = holder->AddComponent<SpecialPopupController>();
  // Later siblings are drawn over earlier ones, so cards appear above an open page and the how-to
  // panel above both.
  BuildNotificationPage(canvas, *page);
  BuildNotificationCards(canvas, *page);
  prompts->howToPopup = BuildHowToPanel(canvas);
  prompts->ratingPopupController = popup.timer;
  // The panels just built were added after the popup and would cover it, so it is moved back to
  // the end.
  if (popup.holder) popup.holder->transform().SetAsLastSibling();

  // Without the small menu or its notification button there is no badge and no tap that opens the
  // page, but rows and cards still work.
  if (auto* menu = smallMenu.GetComponent<SmallMenuUIController>())
    if (GameObject* button = menu->notificationButton.Get()) {
      NotificationDotUIController* badge = AddNotificationBadge(*button);
      if (auto* click = button->GetComponent<engine::Button>()) {
        click->onClick.AddPersistentCall(badge, &NotificationDotUIController::DismissNotifications);
        click->onClick.AddPersistentCall(page, &NotificationUIController::OpenPage);
      }
    }
  return page;
}

}  // namespace network
