// Base of the components that put something in the render world. The scene renderer keeps
// them in step with their transforms: it calls SyncTransform for the objects that moved.
#pragma once
#include <cstdint>

#include "engine/Component.h"
#include "engine/render/RenderWorld.h"

namespace engine::render {

class RendererComponent : public Component {
 public:
  // Hands the world this renderer's current pose.
  virtual void SyncTransform() = 0;
  // Leaves the world for good.
  void OnDestroy() override {
    Release();
    ForgetWorld();
  }

 protected:
  // Takes this renderer's entry out of its world, if it has one (also called by destructors,
  // for renderers destroyed without their destroy hook).
  virtual void Release() = 0;
  // The world of the current scene renderer, if any; remembered (by its serial number, which
  // finds nothing once that world is gone) so a renderer made for one world never writes into
  // another.
  RenderWorld* AttachWorld();
  RenderWorld* World() const { return worldSerial_ ? RenderWorld::FindBySerial(worldSerial_) : nullptr; }
  void ForgetWorld() { worldSerial_ = 0; }
  // Asks to hear of this object's moves.
  void WatchTransform();

 private:
  std::uint32_t worldSerial_ = 0;
};

}  // namespace engine::render
