// The between-levels scene "[Qelv]SplashScreen": a camera and a full-screen loading view with
// a filling bar. When a level change fails, the view says so instead of loading for ever.
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"

namespace game {

inline constexpr const char* kLevelLoadErrorText = "Не удалось загрузить уровень";

class SplashScreenView : public engine::Component {
 public:
  engine::Ref<engine::Text> _errorText;

  bool ShowsError() const { return showsError_; }
  void ShowError(const std::string& text);

  void OnCreate() override;
  void OnDestroy() override { subscription_.Disconnect(); }

 private:
  engine::ScopedConnection subscription_;
  bool showsError_ = false;
};

// Builds the between-levels scene's objects (the scene builder).
void BuildSplashScreen();
// Registers the scene under the settings asset's between-levels scene name, "[Qelv]SplashScreen".
void RegisterSplashScreenScene();

}  // namespace game
