// The size in pixels of the picture that cameras and canvases draw into. The window's owner
// points it at the real screen size; until then, and in tests, it is the 1080 x 1920 portrait
// reference.
#pragma once
#include <functional>

#include "engine/Math.h"

namespace engine {

class Viewport {
 public:
  static constexpr Vec2 kReferenceSize{1080, 1920};

  static Vec2 Size();
  static float Width() { return Size().x; }
  static float Height() { return Size().y; }
  // The source is asked on every use, so a resized window is seen at once. Null restores the
  // reference size.
  static void SetSizeSource(std::function<Vec2()> source);
  static void SetSize(Vec2 size);
};

// Sets a fixed viewport size for a scope (tests), restoring the previous source after.
class ScopedViewportSize {
 public:
  explicit ScopedViewportSize(Vec2 size);
  ~ScopedViewportSize();
  ScopedViewportSize(const ScopedViewportSize&) = delete;
  ScopedViewportSize& operator=(const ScopedViewportSize&) = delete;

 private:
  std::function<Vec2()> previous_;
};

}  // namespace engine
