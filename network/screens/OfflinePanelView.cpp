/*
 * Builds the offline panel in code, from the dimming layer down to the card and its contents, and
 * leaves it hidden. The finished panel, button and spinner are stored in the controller's fields,
 * and the button's click calls back into that same controller. Nothing here shows the panel or
 * swaps the button for the spinner.
 */
#include "network/screens/OfflinePanelView.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/screens/InternetController.h"

namespace network {

namespace {
engine::Text* AddText(engine::GameObject* go, const std::string& text, int size, engine::FontStyle style) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = engine::Color{1, 1, 1, 1};
  t->alignment = engine::TextAnchor::MiddleCenter;
  t->fontStyle = style;
  // Text lets taps through, so a tap on the TRY AGAIN label reaches the button's image beneath it.
  t->raycastTarget = false;
  return t;
}
}  // namespace

engine::GameObject* BuildOfflinePanel(engine::Transform& canvas, InternetController& controller) {
  engine::GameObject* panel = engine::Ui::CreateStretched("CheckInternetPanel", &canvas);
  auto* dim = panel->AddComponent<engine::Image>();
  dim->SetSprite("White");
  dim->color = engine::Color{0.02f, 0.03f, 0.08f, 0.8f};
  engine::GameObject* card = engine::Ui::CreateAnchored("Card", &panel->transform(), {0.5f, 0.5f}, {0, 0}, {900, 760});
  auto* back = card->AddComponent<engine::Image>();
  back->SetSprite("Panel");
  back->color = engine::Color{0.13f, 0.15f, 0.24f, 0.98f};
  back->type = engine::ImageType::Sliced;
  AddText(engine::Ui::CreateAnchored("Title", &card->transform(), {0.5f, 1}, {0, -110}, {820, 110}), "No connection", 62,
          engine::FontStyle::Bold);
  AddText(engine::Ui::CreateAnchored("Body", &card->transform(), {0.5f, 0.5f}, {0, 40}, {800, 220}),
          "Check your internet connection and try again.", 44, engine::FontStyle::Normal);

  engine::GameObject* tryAgain =
      engine::Ui::CreateAnchored("TryAgainButton", &card->transform(), {0.5f, 0}, {0, 130}, {460, 150});
  auto* image = tryAgain->AddComponent<engine::Image>();
  image->SetSprite("RoundButton");
  image->color = engine::Color{0.22f, 0.72f, 0.38f, 1};
  image->type = engine::ImageType::Sliced;
  auto* button = tryAgain->AddComponent<engine::Button>();
  button->targetGraphic = image;
  button->onClick.AddPersistentCall(&controller, &InternetController::CallCheckInternetOnce);
  AddText(engine::Ui::CreateStretched("Label", &tryAgain->transform()), "TRY AGAIN", 54, engine::FontStyle::Bold);

  // Same anchor, offset and size as the button, so either can take the other's place on the card.
  // It starts inactive because the button is what shows first.
  engine::GameObject* spinner = engine::Ui::CreateAnchored("LocalLoader", &card->transform(), {0.5f, 0}, {0, 130}, {460, 150});
  AddText(spinner, "Checking...", 48, engine::FontStyle::Normal);
  spinner->SetActive(false);

  controller.CheckInternetPanel = panel;
  controller.tryAgainButton = tryAgain;
  controller.localLoader = spinner;
  // Hides the whole tree but leaves the children's own flags alone: once the panel is activated,
  // the button appears and the spinner stays hidden.
  panel->SetActive(false);
  return panel;
}

}  // namespace network
