// Paid surveys: starts the survey SDK once the first server settings are applied, shows the
// survey offer displays only while the user may take surveys and a survey is on offer, opens
// the offer wall from them, and registers each completed survey's reward as survey points.
// The allowance counts what the device holds for the user: a guest's bucket, or a signed-in
// user's pending bucket together with that account's points waiting in the outbox. Main
// thread only.
#pragma once
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "network/ads/SurveyProviderManager.h"
#include "network/client/DropAfterRaiseEvent.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace network {

class PopupManager;
class UserController;

class SurveyController : public engine::Component {
 public:
  // Scene data.
  std::vector<engine::Ref<engine::GameObject>> surveyOfferDisplays;
  engine::Ref<PopupManager> popupManager;  // when not set, the package root's, looked up at creation
  std::unique_ptr<SurveyProviderManager> surveyProviderManager;
  // When not set, the package root's UserController is looked up at creation.
  engine::Ref<UserController> userController;
  bool areDisplaysEnabled = false;
  bool isAllowedToTakeSurveys = true;
  bool hasInitializedSurveys = false;

  // The manager made at initialisation; tests give one over a scripted SDK.
  std::function<std::unique_ptr<SurveyProviderManager>()> makeProviderManager;

  ~SurveyController() override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnFixedUpdate() override;

  // Bound to the survey offer buttons: the open function of the offer wall.
  void showOfferWall();
  void enableSurveyDisplays(bool enabled);
  void CheckIfUserIsAllowedToTakeSurveys();
  // What the check decides, read afresh from the stores.
  static bool UserMayTakeSurveys();
  void InitializeSurveys();
  void SetUserAllowed();
  void SetUserNotAllowed();
  void OnSurveyCompleted(int points);
  void OnSurveyCancelled();

 private:
  void Unsubscribe();
  DropAfterRaiseEvent::Token settingsToken_ = 0;
  engine::ListenerToken maxToken_ = 0;
  engine::ListenerToken allowToken_ = 0;
  bool subscribed_ = false;
};

}  // namespace network
