/*
 * Turns a frame plan and an optional 2D list into draw, triangle, vertex and upload figures, and
 * offers a renderer that stops at those figures. Render rebuilds the plan and then counts it, so
 * Stats describes the latest frame rendered.
 */
#include "engine/render/NullRenderer.h"

namespace engine::render {

RenderStats CountFrame(const FramePlan& plan, const DrawList2D* ui) {
  RenderStats s;
  s.instancedDraws = static_cast<int>(plan.opaque.size() + plan.transparent.size());
  s.drawCalls = s.instancedDraws + static_cast<int>(plan.effects.Batches().size());
  s.instancesDrawn = plan.instances;
  s.triangles = plan.triangles;
  s.streamVertices = plan.effects.Vertices().size();
  // Runs are counted in instance slots: runs of 3 and 5 add the size of 8 InstanceGpu records.
  for (const UploadStep& u : plan.uploads)
    for (const SlotRange& r : u.runs) s.instanceBytesUploaded += static_cast<size_t>(r.count) * sizeof(InstanceGpu);
  if (ui) {
    s.drawCalls += static_cast<int>(ui->Geometry().Batches().size());
    s.triangles += ui->Geometry().Indices().size() / 3;
    s.streamVertices += ui->Geometry().Vertices().size();
  }
  return s;
}

void NullRenderer::Render(RenderWorld& world, const CameraView& camera, const DrawList2D* ui, int width, int height) {
  plan_.Build(world, camera, width, height, planner_);
  stats_ = CountFrame(plan_, ui);
}

bool NullRenderer::ReadPixels(Image&, std::string& error) {
  error = "the null renderer keeps no pixels";
  return false;
}

}  // namespace engine::render
