/*
 * Builds the loading scene and reports a failed level change on it. The builder creates a camera,
 * a full-screen canvas with a progress bar, and an empty error label that is handed to the view.
 * The view listens to the scene road from its creation to its destruction; on a failed step it
 * writes the message into the label and switches the bar off.
 */
#include "game/scenes/SplashScreen.h"

#include "core/QelvGameSettingsSo.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "game/loader/SceneRoad.h"
#include "game/view/ProgressLoad.h"

namespace game {

namespace {
// As 8-bit channels this is 16, 22, 38. The camera and the full-screen image share it, so no edge
// shows between them.
constexpr engine::Color kBackground{0.0627451f, 0.0862745f, 0.1490196f, 1};
constexpr engine::Color kBarBack{1, 1, 1, 0.15f};
constexpr engine::Color kBarFill{0.98f, 0.76f, 0.2f, 1};
// Over every level's interface while it loads and unloads.
constexpr int kSortingOrder = 1000;
}  // namespace

void SplashScreenView::OnCreate() {
  // The handler holds a checked reference instead of a raw pointer, so a step that arrives after
  // the view is gone does nothing.
  engine::Ref<SplashScreenView> self(this);
  subscription_ = OnSceneRoadStep().Connect([self](SceneRoadStep step, const std::string&) {
    if (step == SceneRoadStep::Failed)
      if (SplashScreenView* view = self.Get()) view->ShowError(kLevelLoadErrorText);
  });
}

// The flag is set even when there is no label, so ShowsError reports the failure either way. The
// bar component is looked up among the children because it sits on the bar's background, not on
// this object.
void SplashScreenView::ShowError(const std::string& text) {
  showsError_ = true;
  if (engine::Text* label = _errorText.Get()) label->text = text;
  if (auto* bar = gameObject()->GetComponentInChildren<ProgressLoad>()) bar->SetEnabled(false);
}

void BuildSplashScreen() {
  engine::GameObject* cameraObject = engine::GameObject::Create("SplashCamera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->backgroundColor = kBackground;
  camera->depth = 100;  // drawn last, so nothing of a level shows through while it changes

  engine::Canvas* canvas = engine::Ui::CreateCanvas("LoadingCanvas", kSortingOrder);
  engine::GameObject* root = canvas->gameObject();
  // The view starts listening before its children exist. Until _errorText is set at the end of the
  // build, ShowError would skip the label.
  auto* view = root->AddComponent<SplashScreenView>();

  engine::GameObject* back = engine::Ui::CreateElement("Background", &root->transform());
  engine::RectTransform::Of(back)->Stretch();
  back->AddComponent<engine::Image>()->color = kBackground;

  engine::GameObject* barBack = engine::Ui::CreateElement("ProgressBack", &root->transform());
  auto* barRect = engine::RectTransform::Of(barBack);
  // With centred pivots the bar covers -618 to -582 and the error text at -500 covers -560 to
  // -440, which leaves 22 units between them.
  barRect->SetAnchoredPosition({0, -600});
  barRect->SetSizeDelta({720, 36});
  barBack->AddComponent<engine::Image>()->color = kBarBack;

  // Stretched over its parent, so resizing the bar's background resizes the fill with it.
  engine::GameObject* fill = engine::Ui::CreateElement("Progress", &barBack->transform());
  engine::RectTransform::Of(fill)->Stretch();
  auto* fillImage = fill->AddComponent<engine::Image>();
  fillImage->color = kBarFill;
  // A filled image shows part of itself by amount, so the bar grows without its rectangle
  // changing.
  fillImage->type = engine::ImageType::Filled;
  fillImage->fillMethod = engine::FillMethod::Horizontal;
  auto* progress = barBack->AddComponent<ProgressLoad>();
  progress->_progress = fillImage;

  engine::GameObject* error = engine::Ui::CreateElement("Error", &root->transform());
  auto* errorRect = engine::RectTransform::Of(error);
  errorRect->SetAnchoredPosition({0, -500});
  errorRect->SetSizeDelta({900, 120});
  auto* errorText = error->AddComponent<engine::Text>();
  errorText->alignment = engine::TextAnchor::MiddleCenter;
  errorText->fontSize = 44;
  errorText->raycastTarget = false;
  view->_errorText = errorText;
}

void RegisterSplashScreenScene() {
  engine::SceneRegistry::Register(core::QelvGameSettingsSo::SplashScreenSceneName, [](const engine::Scene&) { BuildSplashScreen(); });
}

}  // namespace game
