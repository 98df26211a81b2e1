/*
 * Builds the account chooser from engine UI objects each time a sign-in asks for one and reports
 * the button pressed. Install only registers Show; no panel exists until Show is called. Show
 * returns once the panel is built, and the answer arrives later from a button's listener, which
 * destroys the canvas and then calls back.
 */
#include "sdk/signin/AccountChooserPanel.h"

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "sdk/signin/SignInChooser.h"

namespace sdk {

namespace {
using engine::Color;

engine::Text* Label(engine::GameObject* go, const std::string& text, int size) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = Color{1, 1, 1, 1};
  t->alignment = engine::TextAnchor::MiddleCenter;
  // Keeps the text from catching presses meant for the button beneath it.
  t->raycastTarget = false;
  return t;
}

void Show(const ChooserRequest& request, std::function<void(ChooserAnswer)> answer) {
  engine::Canvas* canvas = engine::Ui::CreateCanvas(AccountChooserPanel::kCanvasName, AccountChooserPanel::kSortingOrder);
  engine::GameObject* root = canvas->gameObject();
  auto* dim = engine::Ui::CreateStretched("Dim", &canvas->transform())->AddComponent<engine::Image>();
  dim->SetSprite("White");
  dim->color = Color{0, 0, 0, 0.6f};
  // One row per remembered account plus "another account" and cancel. Two accounts make 4 rows and
  // a height of 220 + 520 = 740, with the buttons at -200, -330, -460 and -590 from the top. With
  // none remembered, the two fixed rows remain.
  const float rows = static_cast<float>(request.remembered.size() + 2);
  const float height = 220 + rows * 130;
  engine::GameObject* card = engine::Ui::CreateAnchored("Card", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {820, height});
  auto* cardImage = card->AddComponent<engine::Image>();
  cardImage->SetSprite("Panel");
  cardImage->type = engine::ImageType::Sliced;
  cardImage->color = Color{0.96f, 0.96f, 0.98f, 1};
  // Label makes white text for the coloured buttons; the title sits on the light card, so it is
  // darkened.
  Label(engine::Ui::CreateAnchored("Title", &card->transform(), {0.5f, 1}, {0, -80}, {760, 90}),
        "Choose an account - " + request.provider, 48)
      ->color = Color{0.15f, 0.16f, 0.2f, 1};

  // One answer only: the first button pressed closes the panel.
  auto once = std::make_shared<std::function<void(ChooserAnswer)>>(std::move(answer));
  auto add = [&](const std::string& name, const std::string& text, Color color, int row, ChooserAnswer choice) {
    engine::GameObject* go =
        engine::Ui::CreateAnchored(name, &card->transform(), {0.5f, 1}, {0, -200.0f - row * 130.0f}, {700, 110});
    auto* image = go->AddComponent<engine::Image>();
    image->SetSprite("RoundButton");
    image->type = engine::ImageType::Sliced;
    image->color = color;
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = image;
    Label(engine::Ui::CreateStretched("Label", &go->transform()), text, 40);
    engine::Ref<engine::GameObject> panel(root);
    // The listener outlives Show, so it captures copies and never the request or the locals.
    button->onClick.AddListener([once, panel, choice] {
      if (!*once) return;
      // Taken out and cleared before the call, so a second press during the reply finds nothing to
      // call. A moved-from function has no defined content, hence the explicit null.
      auto reply = std::move(*once);
      *once = nullptr;
      if (engine::GameObject* p = panel.Get()) engine::Destroy(p);
      reply(choice);
    });
  };
  int row = 0;
  // The answer carries the account's position in request.remembered, so the caller must look it up
  // in the same list.
  for (size_t i = 0; i < request.remembered.size(); ++i, ++row)
    add("Account" + std::to_string(i), request.remembered[i].label, Color{0.25f, 0.45f, 0.85f, 1}, row,
        ChooserAnswer{ChooserAnswer::Kind::Remembered, i});
  add("AnotherAccount", "another account", Color{0.22f, 0.62f, 0.38f, 1}, row++, ChooserAnswer{ChooserAnswer::Kind::Another, 0});
  add("Cancel", "cancel", Color{0.5f, 0.52f, 0.58f, 1}, row, ChooserAnswer{ChooserAnswer::Kind::Cancel, 0});
}
}  // namespace

void AccountChooserPanel::Install() { SignInChooser::SetCurrent(&Show); }

}  // namespace sdk
