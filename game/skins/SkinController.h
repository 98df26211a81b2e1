// Owns the skin record and this level's skin score. Every level, won or lost, turns its
// destruction progress into a score that fills the first locked skins in order; the result
// screens reveal and select a skin the moment it unlocks.
#pragma once
#include <functional>

#include "engine/Event.h"
#include "game/IGameState.h"
#include "game/skins/Skins.h"

namespace game {

class SkinController {
 public:
  static constexpr int kNoSkin = 100;

  // progress: the voxel model's progress notices; currentLevel: the level being played.
  SkinController(IGameStateChanger& stateChanger, engine::Event<float>& progress, std::function<int()> currentLevel);
  ~SkinController();
  SkinController(const SkinController&) = delete;
  SkinController& operator=(const SkinController&) = delete;

  const Skins& SkinData() const { return skinData_; }
  float Score() const { return score_; }
  // True once this level's score has been distributed; it is not distributed again.
  bool ScoreSpent() const { return scoreSpent_; }
  engine::Event<int> OnChangeSkinEvent;

  // Score = factor x progress, factor 0.25 - 0.03 x level up to level 5 and 0.1 from level 6.
  void GetScore(float progress);
  static float ScoreFactor(int level);
  void OnGameStateChange(GameState state);
  // Fills the locked skins in index order with value and saves the record.
  void SaveProgressSkinOpen(float value);
  // Selects an unlocked skin and saves the record. A locked or unknown skin is refused (logged),
  // so the record never holds a locked selection.
  bool ChangeSkin(int num);
  // The result screen's reveal: distributes this level's score now (once), then selects num
  // when that made it unlocked, saving progress and selection together.
  bool SelectRevealedSkin(int num);
  // The first skin whose progress is below 1, or 100 when every skin is unlocked.
  int GetNewSkin() const;
  void Destroy();

  // The distribution itself, on a record in memory: what a score leaves of each locked skin.
  static void Distribute(Skins& skins, float value);

 private:
  IGameStateChanger& stateChanger_;
  std::function<int()> currentLevel_;
  Skins skinData_;
  float score_ = 0;
  bool scoreSpent_ = false;
  engine::ScopedConnection progressConnection_;
  engine::ScopedConnection stateConnection_;
};

}  // namespace game
