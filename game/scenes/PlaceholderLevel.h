// Stand-in level scenes until the real levels are built: each loads, can be told apart (its
// root object and camera colour), and brings up the level services the way a level does: the
// sound component and vibration switch from the saved settings, the level's input (disposed
// with it), and its two cameras with the lobby camera chosen at the first frame.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "game/IGameState.h"
#include "game/cameras/CamController.h"
#include "game/input/PlayerInput.h"

namespace game {

// "Level01" to "Level08".
const std::vector<std::string>& PlaceholderLevelNames();

class PlaceholderLevel : public engine::Component, public IGameStateEvent {
 public:
  std::string levelName;
  std::vector<engine::Ref<CamBase>> cameras;

  engine::Event<GameState>& OnStateChanged() override { return stateChanged_; }
  PlayerInput* Input() const;
  CamController* Cameras() const { return camController_.get(); }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Event<GameState> stateChanged_;
  std::unique_ptr<CamController> camController_;
  engine::Ref<PlayerInputHolder> input_;
};

void BuildPlaceholderLevel(const std::string& name, int index);
void RegisterPlaceholderLevelScenes();

}  // namespace game
