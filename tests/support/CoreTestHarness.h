// A fresh process state, stores in a temporary data directory, a settings asset of the test's
// choosing, and a headless engine that boots the core through the boot scene.
#pragma once
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "analytics/QelvAnalyticsApplication.h"
#include "core/QelvBootScene.h"
#include "core/QelvDeploymentSettings.h"
#include "core/QelvGameCore.h"
#include "core/QelvLoader.h"
#include "engine/Resources.h"
#include "engine/Stores.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

namespace vktest {

// The settings asset most tests start from: analytics on, no overlays.
inline nlohmann::json DefaultSettingsAsset() {
  return {{"gameScenes", nlohmann::json::array()},
          {"splashScreenColor", {{"r", 0.25}, {"g", 0.5}, {"b", 0.75}, {"a", 1}}},
          {"qelvAnalyticsEnabled", true},
          {"fpsConsoleInDebug", false},
          {"fpsConsoleInRelease", false},
          {"debugConsoleInDebug", false},
          {"fpsConsoleTemplate", "QelvFps"}};
}

// Points the assets at a directory of the test's own, holding the given settings asset.
class ScopedSettingsAsset {
 public:
  ScopedSettingsAsset(const std::filesystem::path& root, const nlohmann::json* asset) : scoped_(Prepare(root, asset)) {}

 private:
  static std::filesystem::path Prepare(const std::filesystem::path& root, const nlohmann::json* asset) {
    std::filesystem::create_directories(root / "settings");
    if (asset) std::ofstream(root / "settings" / "QelvGameSettings.json") << asset->dump(2);
    return root;
  }
  engine::ScopedAssetsRoot scoped_;
};

struct LaunchOptions {
  bool analytics = true;
  nlohmann::json settings = DefaultSettingsAsset();
  bool writeSettings = true;
  // Runs after the core's registrations and before Boot: the place for a test's registrants.
  std::function<void(engine::Engine&)> registrants;
};

struct Launch {
  using Options = LaunchOptions;

  explicit Launch(const std::filesystem::path& dataDir, Options options = {})
      : assets_(dataDir.parent_path() / "assets", options.writeSettings ? &options.settings : nullptr) {
    engine::Stores::Open(dataDir);
    core::QelvDeploymentSettings::SetCoreForTests({{"publisherSite", "https://127.0.0.1/site"},
                                                   {"appAnalyticsApiKey", "test-analytics-key"}});
    core::QelvGameCore::RegisterStartup(engine);
    if (options.analytics) analytics::QelvAnalyticsApplication::RegisterWithCore();
    if (options.registrants) options.registrants(engine);
    engine::SceneRegistry::Register(core::kBootSceneName, core::BuildBootScene);
  }
  ~Launch() {
    engine.Shutdown();
  }

  bool Boot() { return engine.Boot(core::kBootSceneName); }
  // Steps until the boot has finished; false after maxFrames.
  bool RunToFinish(int maxFrames = 300) {
    return engine.StepUntil([] { return core::BootFinished(); }, maxFrames);
  }

  ScopedSettingsAsset assets_;
  engine::TestEngine engine;
};

}  // namespace vktest
