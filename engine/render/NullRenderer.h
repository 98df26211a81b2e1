// The renderer of headless runs: plans every frame as the GL renderer would and counts what
// it would draw and upload, but touches no GPU and keeps no pixels.
#pragma once
#include "engine/render/FramePlan.h"
#include "engine/render/Renderer.h"

namespace engine::render {

class NullRenderer : public IRenderer {
 public:
  RendererKind Kind() const override { return RendererKind::Null; }
  void Render(RenderWorld& world, const CameraView& camera, const DrawList2D* ui, int width, int height) override;
  const RenderStats& Stats() const override { return stats_; }
  bool ReadPixels(Image& out, std::string& error) override;

 private:
  InstanceUploadPlanner planner_;
  FramePlan plan_;
  RenderStats stats_;
};

// The figures a frame plan and a 2D list amount to (shared by the renderers).
RenderStats CountFrame(const FramePlan& plan, const DrawList2D* ui);

}  // namespace engine::render
