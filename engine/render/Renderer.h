// A renderer draws one frame of a RenderWorld through a camera, then the 2D list over it.
// The OpenGL one draws into the current context's framebuffer; the null one does all the CPU
// work (batching, uploads planned, ribbons, particles, UI geometry) and draws nothing, so
// headless runs see the same draw-call and upload figures.
#pragma once
#include <cstddef>
#include <string>

#include "engine/render/CameraView.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Image.h"
#include "engine/render/RenderWorld.h"

namespace engine::render {

enum class RendererKind { Null, OpenGL };

struct RenderStats {
  int drawCalls = 0;              // draw calls issued this frame
  int instancedDraws = 0;         // of which instanced batches
  size_t instancesDrawn = 0;
  size_t triangles = 0;
  size_t instanceBytesUploaded = 0;  // per-instance data sent this frame
  size_t streamVertices = 0;      // ribbon, particle and UI vertices built this frame
};

class IRenderer {
 public:
  virtual ~IRenderer() = default;
  virtual RendererKind Kind() const = 0;
  // `ui` may be null. `width` x `height` is the target in pixels.
  virtual void Render(RenderWorld& world, const CameraView& camera, const DrawList2D* ui, int width, int height) = 0;
  virtual const RenderStats& Stats() const = 0;
  // The last frame's pixels (bottom row first). False, with `error`, when there are none.
  virtual bool ReadPixels(Image& out, std::string& error) = 0;
  // Waits until the GPU has finished the frame (for timing); nothing to wait for by default.
  virtual void Finish() {}
};

}  // namespace engine::render
