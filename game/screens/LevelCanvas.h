// Builds a level's main canvas: every window of the level, each built active (so the shop's
// items and the settings rows are found when the window manager sets them up; the first
// ShowMenu hides all but the lobby), the virtual stick, and the HUD's coin icon marked as
// the coin flight's target. A clean portrait layout at the 1080 x 1920 reference size.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "game/screens/ImageSet.h"
#include "game/skins/Skins.h"

namespace engine {
class Canvas;
class Transform;
}  // namespace engine

namespace game {

class ExitWindow;
class FailWindow;
class GameCompleteWindow;
class GameLoopWindow;
class JoystickVirtual;
class LobbyWindow;
class SettingsWindow;
class ShopWindow;
class TutorialWindow;

struct LevelCanvasArt {
  std::array<ImageSet, Skins::kCount> skins;       // result screens' card pictures
  std::array<std::string, Skins::kCount> shop;     // shop pictures
  std::array<std::string, Skins::kCount> names{"Classic", "Forest", "Ember", "Royal"};
  std::string hand = "Hand";
  std::string stickCircle = "StickCircle";
  std::string stickKnob = "StickKnob";
  std::string button = "RoundButton";
  std::string panel = "Panel";
  std::string coin = "Coin";
  std::shared_ptr<const engine::AudioClip> click, close, newSkin;

  // Sprite names "SkinMain0".., "SkinSilhouette0".., "ShopSkin0".. for the generated pictures.
  static LevelCanvasArt Default();
};

struct LevelCanvas {
  engine::Canvas* canvas = nullptr;
  JoystickVirtual* joystick = nullptr;
  LobbyWindow* lobby = nullptr;
  TutorialWindow* tutorial = nullptr;
  GameLoopWindow* hud = nullptr;
  ExitWindow* exit = nullptr;
  ShopWindow* shop = nullptr;
  SettingsWindow* settings = nullptr;
  FailWindow* fail = nullptr;
  GameCompleteWindow* complete = nullptr;
};

// Under parent when given (the installer's object), else a root canvas.
LevelCanvas BuildLevelCanvas(const LevelCanvasArt& art, engine::Transform* parent = nullptr);

}  // namespace game
