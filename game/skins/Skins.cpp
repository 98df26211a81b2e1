/*
 * Converts the skin record to and from JSON and keeps it in the save store under one key. Load
 * passes whatever is stored through FromJson, which mends it piece by piece; the mended record
 * exists only in memory until Save is called.
 */
#include "game/skins/Skins.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Stores.h"

namespace game {

nlohmann::json Skins::ToJson() const {
  return {{"Progress", nlohmann::json(std::vector<float>(Progress.begin(), Progress.end()))},
          {"CurrentNum", CurrentNum}};
}

Skins Skins::FromJson(const nlohmann::json& json) {
  Skins skins;
  if (!json.is_object()) {
    // Null is treated as no record yet, so it yields the default without an error.
    if (!json.is_null()) engine::Log::Error("Skins: the saved record is not an object; the default is used");
    return skins;
  }
  bool repaired = false;
  auto progress = json.find("Progress");
  if (progress != json.end() && progress->is_array()) {
    if (progress->size() != kCount) repaired = true;
    for (int i = 0; i < kCount; ++i) {
      float value = 0;
      if (i < static_cast<int>(progress->size()) && (*progress)[i].is_number()) {
        value = (*progress)[i].get<float>();
      } else if (i < static_cast<int>(progress->size())) {
        repaired = true;
      }
      if (!std::isfinite(value) || value < 0) {
        value = 0;
        repaired = true;
      }
      // Above 1 adds nothing: a skin is either unlocked or on its way.
      if (value > 1) value = 1;
      skins.Progress[i] = value;
    }
  } else if (progress != json.end()) {
    repaired = true;
  }
  // Must come before the selection check, which relies on skin 0 being unlocked. A stored [0.5,
  // 1.7] ends as {1, 1, 0, 0}.
  if (skins.Progress[0] < 1) {
    skins.Progress[0] = 1;
    repaired = true;
  }
  auto current = json.find("CurrentNum");
  if (current != json.end() && current->is_number_integer()) {
    long long n = current->get<long long>();
    // The range is checked on the wide integer, before narrowing to int. A refused selection
    // leaves CurrentNum at 0, the skin just made sure to be owned.
    if (n >= 0 && n < kCount && IsUnlocked(skins.Progress[n])) skins.CurrentNum = static_cast<int>(n);
    else repaired = true;
  } else if (current != json.end()) {
    repaired = true;
  }
  if (repaired) engine::Log::Warning("Skins: the saved record was repaired");
  return skins;
}

Skins Skins::Load() {
  nlohmann::json stored = engine::Stores::Save().GetJson(kSaveKey);
  return FromJson(stored);
}

bool Skins::Save() const { return engine::Stores::Save().SetJson(kSaveKey, ToJson()); }

}  // namespace game
