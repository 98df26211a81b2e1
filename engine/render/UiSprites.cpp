#include "engine/render/UiSprites.h"

#include <map>
#include <mutex>

#include "engine/render/GeneratedArt.h"

namespace engine::render {

namespace {
std::mutex gMutex;
std::map<std::string, Sprite, std::less<>>& Registered() {
  static std::map<std::string, Sprite, std::less<>> sprites;
  return sprites;
}
}  // namespace

void UiSprites::Register(std::string name, Sprite sprite) {
  std::lock_guard lock(gMutex);
  Registered().insert_or_assign(std::move(name), std::move(sprite));
}

void UiSprites::Unregister(std::string_view name) {
  std::lock_guard lock(gMutex);
  auto& sprites = Registered();
  if (auto it = sprites.find(name); it != sprites.end()) sprites.erase(it);
}

bool UiSprites::Exists(std::string_view name) {
  {
    std::lock_guard lock(gMutex);
    if (Registered().count(name)) return true;
  }
  return GeneratedArt::FromName(name).has_value();
}

std::optional<Sprite> UiSprites::Find(std::string_view name) {
  {
    std::lock_guard lock(gMutex);
    auto& sprites = Registered();
    if (auto it = sprites.find(name); it != sprites.end()) return it->second;
  }
  if (auto kind = GeneratedArt::FromName(name)) return GeneratedArt::GetSprite(*kind);
  return std::nullopt;
}

}  // namespace engine::render
