// The package's survey and cash-out parts on its root: the survey controller on its own child
// of the root, and on the canvas the survey offer button, the cash-out page and the survey
// SDK's offer wall. Built before the popup, so that the popup covers them. The menus open them
// through OpenCashOutPage and OpenOfferWall.
#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace network {

class SurveyController;
class WithdrawUIController;

struct SurveysAndCashOut {
  SurveyController* surveys = nullptr;
  WithdrawUIController* cashOut = nullptr;
  engine::GameObject* offerButton = nullptr;  // one of the survey offer displays
  engine::GameObject* offerWall = nullptr;
};

SurveysAndCashOut BuildSurveysAndCashOut(engine::GameObject& root, engine::Transform& canvas);

// Found under a package root (null when it has none).
WithdrawUIController* FindCashOutPage(engine::GameObject& root);
SurveyController* FindSurveyController(engine::GameObject& root);
// The menu buttons' actions: the cash-out page (with its sign-in checks) and the offer wall
// (only while a survey may be taken). False when the root has no such part.
bool OpenCashOutPage(engine::GameObject& root);
bool OpenOfferWall(engine::GameObject& root);

}  // namespace network
