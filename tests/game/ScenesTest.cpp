/*
 * Loads the splash screen scene in a test engine and checks its camera, loading bar and error
 * text. The scene is registered by name first, then loaded and looked up by component type. Level
 * changes are played by raising SceneRoadStep events by hand, so no level has to be loaded.
 */
#include <gtest/gtest.h>

#include "core/QelvGameSettingsSo.h"
#include "engine/Find.h"
#include "tests/support/TestEngine.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/ui/Text.h"
#include "game/loader/SceneRoad.h"
#include "game/scenes/SplashScreen.h"
#include "game/services/SoundManager.h"
#include "game/view/ProgressLoad.h"

using namespace game;

namespace {
class ScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSplashScreenScene();
  }
  engine::Scene Load(const std::string& name) {
    // The load finishes during the next engine step, so the result is read after that step.
    auto op = engine.scenes().LoadSceneAsync(name);
    engine.Step();
    EXPECT_TRUE(op->succeeded()) << op->error();
    return op->scene();
  }
  template <typename T>
  T* FindIn(const engine::Scene& scene) {
    for (auto* root : scene.GetRootGameObjects())
      if (T* t = root->GetComponentInChildren<T>(true)) return t;
    return nullptr;
  }
  engine::TestEngine engine;
};
}  // namespace

TEST_F(ScenesTest, TheSplashScreenHasACameraAndALoadingBar) {
  const engine::Scene splash = Load(core::QelvGameSettingsSo::SplashScreenSceneName);
  EXPECT_NE(FindIn<engine::Camera>(splash), nullptr);
  auto* bar = FindIn<ProgressLoad>(splash);
  ASSERT_NE(bar, nullptr);
  engine.StepFrames(60);
  ASSERT_TRUE(bar->_progress);
  // The bar creeps forward by itself: after 60 frames it has moved but is still below a tenth,
  // with no level step reported.
  EXPECT_GT(bar->_progress->fillAmount(), 0.0f);
  EXPECT_LT(bar->_progress->fillAmount(), 0.1f);
  auto* view = FindIn<SplashScreenView>(splash);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->ShowsError());
  EXPECT_EQ(view->_errorText->text, "");
}

TEST_F(ScenesTest, AFailedLevelChangeShowsAnErrorOnTheSplashScreen) {
  const engine::Scene splash = Load(core::QelvGameSettingsSo::SplashScreenSceneName);
  auto* view = FindIn<SplashScreenView>(splash);
  // A step that is not a failure must leave the error hidden.
  OnSceneRoadStep().Raise(SceneRoadStep::LevelLoaded, "Level01");
  EXPECT_FALSE(view->ShowsError());
  OnSceneRoadStep().Raise(SceneRoadStep::Failed, "Level01");
  EXPECT_TRUE(view->ShowsError());
  EXPECT_EQ(view->_errorText->text, kLevelLoadErrorText);
  // The fill is taken after the failure, so 30 more frames must leave it exactly as it was.
  const float fill = FindIn<ProgressLoad>(splash)->_progress->fillAmount();
  engine.StepFrames(30);
  EXPECT_EQ(FindIn<ProgressLoad>(splash)->_progress->fillAmount(), fill);  // the bar stops
  engine.scenes().UnloadSceneAsync(splash);
  engine.Step();
  OnSceneRoadStep().Raise(SceneRoadStep::Failed, "x");  // nobody listens any more
}
