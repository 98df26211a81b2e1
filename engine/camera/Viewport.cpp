/*
 * Keeps one process-wide size callback behind a mutex; reads copy it and call the copy, and
 * setters share one swap that returns the replaced callback, which the scoped override puts back.
 */
#include "engine/camera/Viewport.h"

#include <mutex>

namespace engine {

namespace {
std::mutex gMutex;
std::function<Vec2()> gSource;

std::function<Vec2()> Exchange(std::function<Vec2()> next) {
  std::lock_guard lock(gMutex);
  std::swap(gSource, next);
  return next;
}
}  // namespace

Vec2 Viewport::Size() {
  std::function<Vec2()> source;
  {
    std::lock_guard lock(gMutex);
    source = gSource;
  }
  // Past the lock: a callback that itself set the viewport would deadlock on this mutex.
  if (!source) return kReferenceSize;
  Vec2 s = source();
  // A minimised window reports zero; a camera or canvas must never divide by it.
  if (s.x < 1) s.x = 1;
  if (s.y < 1) s.y = 1;
  return s;
}

void Viewport::SetSizeSource(std::function<Vec2()> source) { Exchange(std::move(source)); }

void Viewport::SetSize(Vec2 size) {
  Exchange([size] { return size; });
}

ScopedViewportSize::ScopedViewportSize(Vec2 size) : previous_(Exchange([size] { return size; })) {}

ScopedViewportSize::~ScopedViewportSize() { Exchange(std::move(previous_)); }

}  // namespace engine
