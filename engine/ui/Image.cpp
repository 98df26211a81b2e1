/*
 * Checks sprite names against a shared, replaceable catalogue and logs each unknown name once
 * until the catalogue is replaced. The mutex guards the catalogue and the reported names, not the
 * images.
 */
#include "engine/ui/Image.h"

#include <cmath>
#include <mutex>
#include <set>

#include "engine/Log.h"
#include "engine/Math.h"

namespace engine {

namespace {
std::mutex gMutex;
std::function<bool(std::string_view)> gCatalogue;
std::set<std::string, std::less<>> gReported;
}  // namespace

void Image::SetSpriteCatalogue(std::function<bool(std::string_view)> exists) {
  std::lock_guard lock(gMutex);
  gCatalogue = std::move(exists);
  gReported.clear();
}

void Image::SetSprite(std::string name) {
  sprite_ = std::move(name);
  spriteMissing_ = false;
  if (sprite_.empty()) return;
  // A copy is called after the lock is released, so a catalogue function that sets a sprite itself
  // does not deadlock.
  std::function<bool(std::string_view)> exists;
  {
    std::lock_guard lock(gMutex);
    exists = gCatalogue;
  }
  if (!exists || exists(sprite_)) return;
  spriteMissing_ = true;
  bool first;
  {
    std::lock_guard lock(gMutex);
    first = gReported.insert(sprite_).second;
  }
  if (first) Log::Error("UI: no sprite named \"" + sprite_ + "\"; the image draws nothing");
}

void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : math::Clamp01(amount); }

}  // namespace engine
