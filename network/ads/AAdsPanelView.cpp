/*
 * Builds the panel's objects, connects them to a controller and aligns them with the ad page's
 * band. BuildAAdsPanelView creates the hidden panel with both header and footer variants and
 * returns them as parts; AddAAdsController stores these in a new controller and wires the close
 * buttons. PlaceAAdsFrame works on the controller's references, so it can run only after they are
 * set. The controller calls it again at each opening and chooses which variant to show.
 */
#include "network/ads/AAdsPanelView.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/ads/AAdsController.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/screens/PackageUiParts.h"

namespace network {

using engine::Color;
using engine::GameObject;

namespace {
using ui::kInk;
using ui::kGreen;
using ui::kGold;
const Color kDim{0.02f, 0.03f, 0.08f, 0.85f};

constexpr float kFrameHeight = 260;

engine::Text* AddText(GameObject* go, const std::string& text, int size, Color color, engine::FontStyle style) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = engine::TextAnchor::MiddleCenter;
  t->fontStyle = style;
  // Labels take no taps, so a tap on the button's text reaches the button under it.
  t->raycastTarget = false;
  return t;
}

// A full-width strip whose edge sits on the band: pivotY 0 for a header (it grows upwards), 1
// for a footer.
GameObject* Strip(const std::string& name, GameObject& panel, float pivotY) {
  GameObject* go = engine::Ui::CreateElement(name, &panel.transform());
  auto& rect = engine::RectTransform::Require(*go);
  // Mid-screen is only a starting place; PlaceStrip later moves the anchors to the band's edge.
  rect.SetAnchors({0, 0.5f}, {1, 0.5f});
  rect.SetPivot({0.5f, pivotY});
  // A width of 0 is added to the anchors' span from 0 to 1, which gives the parent's full width.
  rect.SetSizeDelta({0, kFrameHeight});
  rect.SetAnchoredPosition({0, 0});
  return go;
}

void Lines(GameObject* strip, const std::string& title, const std::string& line, float titleY, float lineY) {
  AddText(engine::Ui::CreateAnchored("Title", &strip->transform(), {0.5f, 0.5f}, {0, titleY}, {1000, 90}), title, 64,
          kGold, engine::FontStyle::Bold);
  AddText(engine::Ui::CreateAnchored("Text", &strip->transform(), {0.5f, 0.5f}, {0, lineY}, {1000, 70}), line, 40,
          kInk, engine::FontStyle::Normal);
}

void CloseButton(GameObject* strip, float y) {
  GameObject* go = engine::Ui::CreateAnchored("CloseButton", &strip->transform(), {0.5f, 0.5f}, {0, y}, {420, 120});
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite("RoundButton");
  image->type = engine::ImageType::Sliced;
  image->color = kGreen;
  auto* button = go->AddComponent<engine::Button>();
  button->targetGraphic = image;
  AddText(engine::Ui::CreateStretched("Label", &go->transform()), "Close", 54, kInk, engine::FontStyle::Bold);
}

void PlaceStrip(const engine::Ref<GameObject>& ref, float anchorY) {
  GameObject* go = ref.Get();
  if (!go) return;
  // Only the anchors change. The pivot and the zero offset from Strip remain, so the strip's inner
  // edge lands exactly on anchorY.
  engine::RectTransform::Require(*go).SetAnchors({0, anchorY}, {1, anchorY});
}
}  // namespace

AAdsPanelParts BuildAAdsPanelView(GameObject& canvas) {
  AAdsPanelParts parts;
  GameObject* panel = engine::Ui::CreateStretched(kAAdsPanelName, &canvas.transform());
  panel->AddComponent<engine::Image>()->color = kDim;  // the game under it takes no taps
  parts.panel = panel;
  parts.guestHeader = Strip("GuestHeader", *panel, 0);
  Lines(parts.guestHeader, "Thanks for watching!", "A word from our sponsors", 40, -50);
  parts.header = Strip("Header", *panel, 0);
  Lines(parts.header, "Double points!", "Your points were doubled. A word from our sponsors", 40, -50);
  parts.guestFooter = Strip("GuestFooter", *panel, 1);
  AddText(engine::Ui::CreateAnchored("Text", &parts.guestFooter->transform(), {0.5f, 0.5f}, {0, 60}, {1000, 70}),
          "Sign in to earn double points", 40, kInk, engine::FontStyle::Normal);
  // Set below the centre to leave room for the sign-in line; the other footer has no text and
  // centres its button.
  CloseButton(parts.guestFooter, -50);
  parts.footer = Strip("Footer", *panel, 1);
  CloseButton(parts.footer, 0);
  // The panel's active flag is also what the controller's IsOpen reads, so it has to start hidden.
  panel->SetActive(false);
  return parts;
}

AAdsController* AddAAdsController(GameObject& root, const AAdsPanelParts& parts) {
  // The controller lives under root and not under the panel: Find searches there, and hiding the
  // panel leaves the controller's object active.
  GameObject* holder = GameObject::Create(kAAdsControllerName, &root.transform());
  auto* controller = holder->AddComponent<AAdsController>();
  // An empty address makes the controller refuse to open the panel.
  controller->Url = QuosaGamesConstants::AADS_URL();
  controller->aadsDoublePointsPanel = parts.panel;
  controller->guestHeader = parts.guestHeader;
  controller->header = parts.header;
  controller->guestFooter = parts.guestFooter;
  controller->footer = parts.footer;
  for (GameObject* strip : {parts.guestFooter, parts.footer}) {
    if (!strip) continue;
    // The true argument includes inactive objects, which is needed because the panel was hidden
    // before this search.
    for (auto* button : strip->GetComponentsInChildren<engine::Button>(true))
      button->onClick.AddPersistentCall(controller, &AAdsController::ClosePanel);
  }
  PlaceAAdsFrame(*controller);
  return controller;
}

AAdsController* BuildAAdsPanel(GameObject& root, GameObject& canvas) {
  return AddAAdsController(root, BuildAAdsPanelView(canvas));
}

void PlaceAAdsFrame(AAdsController& controller) {
  engine::ScreenSize screen = engine::Platform::GetScreenSize();
  // Without a screen height the divisions below have no meaning, so the strips keep the anchors
  // they had.
  if (screen.height <= 0) return;
  auto band = BandMargins(screen);
  // Margins are in pixels from their own screen edge, while anchors run from 0 at the bottom to 1
  // at the top. On a screen 2000 high, a top margin of 500 gives 0.75 and a bottom margin of 400
  // gives 0.2. The casts prevent integer division, which would drop the fraction.
  const float top = 1.0f - static_cast<float>(band.top) / static_cast<float>(screen.height);
  const float bottom = static_cast<float>(band.bottom) / static_cast<float>(screen.height);
  PlaceStrip(controller.guestHeader, top);
  PlaceStrip(controller.header, top);
  PlaceStrip(controller.guestFooter, bottom);
  PlaceStrip(controller.footer, bottom);
}

}  // namespace network
