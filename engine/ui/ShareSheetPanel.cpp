/*
 * Builds a modal sheet from plain UI elements in code and keeps track of the one on screen. Show
 * closes any earlier sheet, creates a canvas with a dimming layer, a card, two texts and two
 * buttons, and stores the root in the run state. Current and Close find it again through that
 * reference, so the close button needs no pointer to the panel it belongs to.
 */
#include "engine/ui/ShareSheetPanel.h"

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/RunState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

namespace engine {

namespace {

struct ShareSheetRun {
  Ref<GameObject> panel;
};

Text* Label(GameObject* go, const std::string& text, int size, FontStyle style) {
  auto* t = go->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = Color{1, 1, 1, 1};
  t->alignment = TextAnchor::MiddleCenter;
  t->fontStyle = style;
  // The text takes no pointer hits, so a tap on a button's label reaches the button's image.
  t->raycastTarget = false;
  return t;
}

Button* SheetButton(const std::string& name, Transform* parent, const std::string& label, Color color, Vec2 position) {
  GameObject* go = Ui::CreateAnchored(name, parent, {0.5f, 0}, position, {380, 140});
  auto* image = go->AddComponent<Image>();
  image->SetSprite("RoundButton");
  image->type = ImageType::Sliced;
  image->color = color;
  auto* button = go->AddComponent<Button>();
  // The background image carries the state tint; the label keeps its own colour.
  button->targetGraphic = image;
  Label(Ui::CreateStretched("Label", &go->transform()), label, 48, FontStyle::Bold);
  return button;
}

}  // namespace

void ShareSheetPanel::Show(const std::string& title, const std::string& text) {
  // Has to come before the new panel is stored: Close destroys whatever the run state refers to.
  Close();
  Canvas* canvas = Ui::CreateCanvas(kName, kSortingOrder);
  GameObject* root = canvas->gameObject();
  KeepAcrossScenes(root);
  auto* dim = Ui::CreateStretched("Dim", &root->transform())->AddComponent<Image>();
  dim->SetSprite("White");
  dim->color = Color{0.02f, 0.03f, 0.08f, 0.72f};  // takes the taps behind the sheet
  // The card is anchored to the bottom centre and placed by its centre: 1000 high around y 560, it
  // covers 60 to 1060.
  GameObject* card = Ui::CreateAnchored("Sheet", &root->transform(), {0.5f, 0}, {0, 560}, {1000, 1000});
  auto* back = card->AddComponent<Image>();
  back->SetSprite("Panel");
  back->type = ImageType::Sliced;
  back->color = Color{0.94f, 0.95f, 0.97f, 1};
  Transform* c = &card->transform();
  Text* heading = Label(Ui::CreateAnchored("Title", c, {0.5f, 1}, {0, -90}, {900, 110}), title, 56, FontStyle::Bold);
  heading->color = Color{0.1f, 0.12f, 0.2f, 1};
  // Centred 430 below the card's top and 520 high, the text ends at 690; the buttons start at 1000
  // - 120 - 70 = 810, which leaves 120 between them.
  Text* body = Label(Ui::CreateAnchored("Text", c, {0.5f, 1}, {0, -430}, {880, 520}), text, 40, FontStyle::Normal);
  body->color = Color{0.18f, 0.2f, 0.28f, 1};
  body->alignment = TextAnchor::UpperLeft;
  // The listener holds its own copy of the text, because it runs long after Show's reference
  // parameter has gone.
  SheetButton("CopyButton", c, "COPY TEXT", Color{0.25f, 0.45f, 0.85f, 1}, {-210, 120})->onClick.AddListener([text] {
    Platform::SetClipboardText(text);
  });
  SheetButton("CloseButton", c, "CLOSE", Color{0.38f, 0.42f, 0.5f, 1}, {210, 120})->onClick.AddListener([] {
    ShareSheetPanel::Close();
  });
  RunState<ShareSheetRun>().panel = root;
}

GameObject* ShareSheetPanel::Current() {
  ShareSheetRun* run = FindRunState<ShareSheetRun>();
  return run ? run->panel.Get() : nullptr;
}

void ShareSheetPanel::Close() {
  if (GameObject* panel = Current()) Destroy(panel);
  // Drops the reference at once, so Current returns null from here on, whenever the object itself
  // goes away.
  if (ShareSheetRun* run = FindRunState<ShareSheetRun>()) run->panel = Ref<GameObject>();
}

}  // namespace engine
