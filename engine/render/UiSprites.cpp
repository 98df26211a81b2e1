/*
 * Keeps the registered sprites in a map for the run, guarded by its mutex, and falls back to
 * generated art for names not found there. Exists and Find search in the same order, so a name
 * that passes the one check is found by the other as long as the registrations do not change in
 * between.
 */
#include "engine/render/UiSprites.h"

#include <map>
#include <mutex>

#include "engine/RunState.h"
#include "engine/render/GeneratedArt.h"

namespace engine::render {

namespace {
// The run's registered sprites.
struct UiSpriteRun {
  std::mutex mutex;
  std::map<std::string, Sprite, std::less<>> sprites;
};
}  // namespace

void UiSprites::Register(std::string name, Sprite sprite) {
  auto& run = RunState<UiSpriteRun>();
  std::lock_guard lock(run.mutex);
  run.sprites.insert_or_assign(std::move(name), std::move(sprite));
}

void UiSprites::Unregister(std::string_view name) {
  auto& run = RunState<UiSpriteRun>();
  std::lock_guard lock(run.mutex);
  if (auto it = run.sprites.find(name); it != run.sprites.end()) run.sprites.erase(it);
}

bool UiSprites::Exists(std::string_view name) {
  if (auto* run = FindRunState<UiSpriteRun>()) {
    std::lock_guard lock(run->mutex);
    if (run->sprites.count(name)) return true;
  }
  return GeneratedArt::FromName(name).has_value();
}

std::optional<Sprite> UiSprites::Find(std::string_view name) {
  if (auto* run = FindRunState<UiSpriteRun>()) {
    std::lock_guard lock(run->mutex);
    // Returns a copy, so the caller's sprite stays usable after the lock is released or the name
    // is unregistered; the texture itself is shared.
    if (auto it = run->sprites.find(name); it != run->sprites.end()) return it->second;
  }
  if (auto kind = GeneratedArt::FromName(name)) return GeneratedArt::GetSprite(*kind);
  return std::nullopt;
}

}  // namespace engine::render
