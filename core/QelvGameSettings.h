// The settings singleton: loads the settings asset on its first frame and hands it to the rest of
// the system, then starts the engine maker's online services with an anonymous sign-in,
// retrying until they are initialised.
#pragma once
#include <memory>
#include <string>

#include "core/QelvGameSettingsSo.h"
#include "core/QelvSingleton.h"
#include "engine/Task.h"

namespace core {

class QelvGameSettings : public QelvSingleton<QelvGameSettings> {
 public:
  static inline const char* kSystem = "QelvGameSettings";
  // Online-services timing, in seconds of scaled game time.
  static constexpr double kServicesStartDelay = 5.0;
  static constexpr double kServicesTryDelay = 1.0;
  static constexpr double kServicesRetryDelay = 15.0;

  // The loaded asset; null until loaded.
  std::shared_ptr<const QelvGameSettingsSo> qelvGameSettingsSo;

  bool splashScreenLoaded() const { return splashScreenLoaded_; }
  void SetSplashScreenLoaded(bool value) { splashScreenLoaded_ = value; }
  static bool OnlineServicesInitializedAndAuthorized();
  static void SetOnlineServicesInitializedAndAuthorized(bool value);

  engine::Color SplashScreenColor() const;
  static std::string AppVersion();

  // Loads "QelvGameSettings" now: the asset's members and the deployment's keys and links.
  // Null after a logged error when it is missing or unreadable.
  static std::shared_ptr<const QelvGameSettingsSo> LoadAsset();
  // Starts the online-services routine as a fire-and-forget task.
  static void InitOnlineServices();
  // The routine itself.
  static engine::Task<> OnlineServicesRoutine();

  void OnStart() override;

 private:
  bool splashScreenLoaded_ = false;
};

// An empty singleton reserved for cloud settings.
class QelvGameSettingsCloud : public QelvSingleton<QelvGameSettingsCloud> {};

}  // namespace core
