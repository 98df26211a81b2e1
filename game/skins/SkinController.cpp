/*
 * Turns level progress into unlock progress and keeps the selected skin. Each progress event
 * replaces score_, which is later shared out by SelectRevealedSkin or by the GameSave state,
 * whichever comes first; scoreSpent_ stops the other from adding it again.
 */
#include "game/skins/SkinController.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace game {

SkinController::SkinController(IGameStateChanger& stateChanger, engine::Event<float>& progress,
                               std::function<int()> currentLevel)
    : stateChanger_(stateChanger), currentLevel_(std::move(currentLevel)), skinData_(Skins::Load()) {
  progressConnection_ = progress.Connect([this](float p) { GetScore(p); });
  stateConnection_ = stateChanger_.OnStateChanged().Connect([this](GameState s) { OnGameStateChange(s); });
}

SkinController::~SkinController() { Destroy(); }

// Level 1 gives 0.22 and level 5 gives 0.10, which meets the flat 0.1 of later levels.
float SkinController::ScoreFactor(int level) {
  if (level <= 5) return static_cast<float>(level) * -0.03f + 0.25f;
  return 0.1f;
}

void SkinController::GetScore(float progress) {
  int level = currentLevel_ ? currentLevel_() : 1;
  score_ = ScoreFactor(level) * progress;
}

void SkinController::OnGameStateChange(GameState state) {
  if (state == GameState::GameSave) {
    // A reveal on the result screen has already distributed and saved this level's score.
    if (!scoreSpent_) SaveProgressSkinOpen(score_);
  } else if (state == GameState::Setup) {
    OnChangeSkinEvent.Raise(skinData_.CurrentNum);
  }
}

void SkinController::Distribute(Skins& skins, float value) {
  for (float& p : skins.Progress) {
    if (Skins::IsUnlocked(p)) continue;
    float n = std::clamp(value + p, 0.0f, 1.0f);
    value -= n - p;
    p = n;
  }
}

void SkinController::SaveProgressSkinOpen(float value) {
  Distribute(skinData_, value);
  scoreSpent_ = true;
  skinData_.Save();
}

bool SkinController::ChangeSkin(int num) {
  if (!skinData_.IsUnlocked(num)) {
    engine::Log::Error("SkinController: skin " + std::to_string(num) + " is not unlocked and cannot be selected");
    return false;
  }
  skinData_.CurrentNum = num;
  skinData_.Save();
  OnChangeSkinEvent.Raise(num);
  return true;
}

bool SkinController::SelectRevealedSkin(int num) {
  // The score is shared out before the check below, since it may be what unlocks this skin.
  if (!scoreSpent_) {
    Distribute(skinData_, score_);
    scoreSpent_ = true;
  }
  if (!skinData_.IsUnlocked(num)) {
    // Saved even on refusal, because the score is already spent and GameSave will skip its own
    // save.
    skinData_.Save();
    engine::Log::Error("SkinController: the revealed skin " + std::to_string(num) + " is still locked");
    return false;
  }
  skinData_.CurrentNum = num;
  skinData_.Save();
  OnChangeSkinEvent.Raise(num);
  return true;
}

int SkinController::GetNewSkin() const {
  for (int i = 0; i < Skins::kCount; ++i)
    if (!Skins::IsUnlocked(skinData_.Progress[i])) return i;
  return kNoSkin;
}

void SkinController::Destroy() {
  // Both callbacks capture this controller, so they must be cut before it goes.
  progressConnection_.Disconnect();
  stateConnection_.Disconnect();
}

}  // namespace game
