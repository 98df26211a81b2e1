// The first-play tutorial: pull, aim and release the live slingshot, led by a message, a
// picture of the stick and an animated hand, advancing on what the virtual stick reports.
// Completing it is saved ("TutorialComplete") and starts play as the start button does.
#pragma once
#include <cstdint>

#include "engine/tween/Tween.h"
#include "game/screens/UIWindow.h"
#include "game/screens/WindowKit.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

enum class StepTutorial : std::int32_t { Step01 = 0, Step02 = 1, Step03 = 2, Complete = 3 };

class TutorialWindow : public UIWindow {
 public:
  static constexpr const char* kSaveKey = "TutorialComplete";

  // Scene data.
  engine::Ref<engine::Image> _stickJoystick;
  engine::Ref<engine::Image> _hand;
  engine::Ref<engine::Text> _message;
  float _durationFade = 0.5f;

  bool IsTutorialComplete() const { return isTutorialComplete_; }
  void SetIsTutorialComplete(bool value) { isTutorialComplete_ = value; }
  StepTutorial Step() const { return _stepTutorial; }

  void Setup(UIManager& uiManager) override;
  void Teardown() override;
  const char* WindowName() const override { return "TutorialWindow"; }

  void DelayStartTutorial();
  void Step01();
  void Step02();
  void Step03();
  void CompleteTutorial();
  void LoopHandDragPull();
  void LoopHandDragAim();

  // The per-frame check of the stick while the window shows.
  void OnUpdate() override;

 private:
  void FadeInHints(void (TutorialWindow::*then)());
  void KillMessageTweens();

  StepTutorial _stepTutorial = StepTutorial::Step01;
  bool started_ = false;  // Step01 has run since the window was shown
  UIManager* _uiManager = nullptr;
  engine::Sequence _sequence;
  bool isTutorialComplete_ = false;
  engine::ConnectionList connections_;
};

}  // namespace game
