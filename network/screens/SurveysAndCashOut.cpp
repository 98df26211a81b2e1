#include "network/screens/SurveysAndCashOut.h"

#include "engine/GameObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/ads/SurveyController.h"
#include "network/screens/WithdrawPageView.h"
#include "network/screens/WithdrawUIController.h"
#include "sdk/surveys/OfferWallPanel.h"

namespace network {

namespace {
engine::GameObject* OfferButton(engine::Transform& canvas, SurveyController* surveys) {
  // At the right edge under the game's coin counter: the top band holds the energy and points
  // labels, the small menu and the coins, and the titles of the lobby and the result screens
  // sit below it in the middle, so a corner of its own keeps it off all of them.
  engine::GameObject* go = engine::Ui::CreateAnchored("SurveyOfferButton", &canvas, {1, 1}, {-100, -350}, {170, 110});
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite("RoundButton");
  image->type = engine::ImageType::Sliced;
  image->color = engine::Color{0.55f, 0.35f, 0.85f, 1};
  auto* button = go->AddComponent<engine::Button>();
  button->targetGraphic = image;
  button->onClick.AddPersistentCall(surveys, &SurveyController::showOfferWall);
  auto* text = engine::Ui::CreateStretched("Label", &go->transform())->AddComponent<engine::Text>();
  text->text = "PAID\nSURVEYS";
  text->fontSize = 30;
  text->color = engine::Color{1, 1, 1, 1};
  text->alignment = engine::TextAnchor::MiddleCenter;
  text->fontStyle = engine::FontStyle::Bold;
  text->raycastTarget = false;
  go->SetActive(false);
  return go;
}
}  // namespace

SurveysAndCashOut BuildSurveysAndCashOut(engine::GameObject& root, engine::Transform& canvas) {
  SurveysAndCashOut out;
  engine::GameObject* host = engine::GameObject::Create("Surveys", &root.transform());
  out.surveys = host->AddComponent<SurveyController>();
  out.offerButton = OfferButton(canvas, out.surveys);
  out.surveys->surveyOfferDisplays = {out.offerButton};
  // The popup is built after these; both controllers find it on the root when they wake.
  out.cashOut = BuildWithdrawPage(canvas, nullptr).controller;
  out.offerWall = sdk::BuildOfferWallPanel(canvas);
  return out;
}

WithdrawUIController* FindCashOutPage(engine::GameObject& root) { return root.GetComponentInChildren<WithdrawUIController>(true); }

SurveyController* FindSurveyController(engine::GameObject& root) { return root.GetComponentInChildren<SurveyController>(true); }

bool OpenCashOutPage(engine::GameObject& root) {
  WithdrawUIController* page = FindCashOutPage(root);
  if (page) page->checkAndOpenWithdrawPanel();
  return page != nullptr;
}

bool OpenOfferWall(engine::GameObject& root) {
  SurveyController* surveys = FindSurveyController(root);
  if (surveys) surveys->showOfferWall();
  return surveys != nullptr;
}

}  // namespace network
