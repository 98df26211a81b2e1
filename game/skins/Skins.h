// The saved skin record: the progress of each of the four slingshot skins (1 or more means
// unlocked; the first is owned from the start) and the number of the selected one.
#pragma once
#include <array>

#include <nlohmann/json_fwd.hpp>

namespace game {

struct Skins {
  static constexpr int kCount = 4;
  static constexpr const char* kSaveKey = "ProgressSkin";

  std::array<float, kCount> Progress{1, 0, 0, 0};
  int CurrentNum = 0;

  Skins() = default;
  explicit Skins(int currentNum) : CurrentNum(currentNum) {}

  // The one unlock test, used by the shop, the reveal and the record alike.
  static bool IsUnlocked(float progress) { return progress >= 1; }
  bool IsUnlocked(int num) const { return num >= 0 && num < kCount && IsUnlocked(Progress[num]); }

  // The record as stored: {"Progress": [four numbers], "CurrentNum": n}.
  nlohmann::json ToJson() const;
  // A stored record read leniently: entries that are not numbers, missing or surplus entries,
  // values outside 0..1 or not finite, a first skin not owned and a selection out of range or
  // of a locked skin are all put right, so the game always starts from a sound record.
  static Skins FromJson(const nlohmann::json& json);

  // Loads "ProgressSkin" from the game's save file (absent: the record built with 0).
  static Skins Load();
  bool Save() const;
};

}  // namespace game
