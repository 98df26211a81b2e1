/*
 * On its start the singleton loads the asset and then launches a detached sign-in routine. Neither
 * depends on the other: a failed load leaves the pointer null and the routine still runs.
 * QelvLoader polls that pointer before it starts its chain. The authorised flag sits in run state,
 * so the static routine can set it without an instance.
 */
#include "core/QelvGameSettings.h"

#include "core/QelvDeploymentSettings.h"
#include "engine/Platform.h"
#include "engine/Resources.h"
#include "engine/RunState.h"
#include "sdk/IOnlineServices.h"

namespace core {

namespace {
struct SettingsState {
  bool servicesAuthorized = false;
};
SettingsState& S() { return engine::RunState<SettingsState>(); }
}  // namespace

bool QelvGameSettings::OnlineServicesInitializedAndAuthorized() { return S().servicesAuthorized; }
void QelvGameSettings::SetOnlineServicesInitializedAndAuthorized(bool value) { S().servicesAuthorized = value; }

engine::Color QelvGameSettings::SplashScreenColor() const {
  // Until the asset is there, the colour is black with zero alpha.
  return qelvGameSettingsSo ? qelvGameSettingsSo->splashScreenColor : engine::Color{0, 0, 0, 0};
}

std::string QelvGameSettings::AppVersion() { return std::string(engine::Platform::Version()); }

std::shared_ptr<const QelvGameSettingsSo> QelvGameSettings::LoadAsset() {
  engine::LoadResult<nlohmann::json> asset =
      engine::Resources::LoadJson(std::string("settings/") + QelvGameSettingsSo::kAssetName);
  if (!asset) {
    QelvLog::LogError(kSystem, "QelvSettings Not Loaded == null");
    QelvLog::LogError(kSystem, asset.error);
    return nullptr;
  }
  auto settings = std::make_shared<QelvGameSettingsSo>();
  std::string error;
  // Parsed into a fresh object that is handed out, as const, only when the whole parse succeeds.
  if (!QelvGameSettingsSo::FromJson(asset.value, QelvDeploymentSettings::Core(), *settings, error)) {
    QelvLog::LogError(kSystem, "QelvSettings Not Loaded == null");
    QelvLog::LogError(kSystem, error);
    return nullptr;
  }
  return settings;
}

void QelvGameSettings::OnStart() {
  QelvSingleton::OnStart();
  qelvGameSettingsSo = LoadAsset();
  InitOnlineServices();
}

void QelvGameSettings::InitOnlineServices() { OnlineServicesRoutine().Forget(); }

engine::Task<> QelvGameSettings::OnlineServicesRoutine() {
  using sdk::ServicesInitializationState;
  co_await engine::Tasks::SwitchToMainThread();
  // The first attempt begins about 5 + 1 = 6 seconds in; after a failed one the next begins 15 + 1
  // = 16 seconds later.
  co_await engine::Tasks::Delay(kServicesStartDelay);
  for (;;) {
    // Fetched again for each attempt and held by shared pointer, so the object outlives the awaits
    // below.
    std::shared_ptr<sdk::IOnlineServices> services = sdk::OnlineServices::Current();
    try {
      co_await engine::Tasks::SwitchToMainThread();
      co_await engine::Tasks::Yield();
      co_await engine::Tasks::Delay(kServicesTryDelay);
      if (services->State() == ServicesInitializationState::Uninitialized) co_await services->InitializeAsync();
      if (services->State() == ServicesInitializationState::Initialized) {
        if (!services->IsSignedIn()) co_await services->SignInAnonymouslyAsync();
        SetOnlineServicesInitializedAndAuthorized(true);
      }
    } catch (...) {
      QelvLog::LogCurrentException();
    }
    if (services->State() == ServicesInitializationState::Initialized) co_return;
    // The retry wait sits outside the handler because co_await is not allowed inside a catch
    // block.
    co_await engine::Tasks::Delay(kServicesRetryDelay);
  }
}

}  // namespace core
