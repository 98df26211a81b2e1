// A ribbon over points (see RibbonLine): widths, colours, a material whose texture runs along
// it (scaled and offset through the material), facing the camera. The points are read where
// they are each frame, so changing them costs nothing until the frame is drawn.
#pragma once
#include <vector>

#include "engine/render/RendererComponent.h"
#include "engine/render/RibbonLine.h"

namespace engine::render {

class LineRenderer : public RendererComponent {
 public:
  LineRenderer() = default;
  ~LineRenderer() override;

  int positionCount() const { return static_cast<int>(line_.points.size()); }
  // New points start at the origin; fewer drops the last ones.
  void SetPositionCount(int count);
  void SetPosition(int index, Vec3 position);  // ignored out of range
  Vec3 GetPosition(int index) const;           // zero out of range
  void SetPositions(const std::vector<Vec3>& positions) { line_.points = positions; }
  const std::vector<Vec3>& positions() const { return line_.points; }

  float startWidth() const { return line_.startWidth; }
  float endWidth() const { return line_.endWidth; }
  void SetWidth(float start, float end) {
    line_.startWidth = start;
    line_.endWidth = end;
  }
  Color startColor() const { return line_.startColor; }
  Color endColor() const { return line_.endColor; }
  void SetColors(Color start, Color end) {
    line_.startColor = start;
    line_.endColor = end;
  }
  LineTextureMode textureMode() const { return line_.textureMode; }
  void SetTextureMode(LineTextureMode mode) { line_.textureMode = mode; }
  bool useWorldSpace() const { return line_.worldSpace; }
  void SetUseWorldSpace(bool world);

  const MaterialPtr& sharedMaterial() const { return line_.material; }
  void SetSharedMaterial(MaterialPtr material);
  // This line's own copy of its material, made on first use (its texture scale and offset
  // can then change without touching other lines).
  const MaterialPtr& material();

  const RibbonLine& line() const { return line_; }
  bool IsDrawn() const { return World() && lineId_ && line_.enabled; }

  void OnEnable() override;
  void OnDisable() override;
  void SyncTransform() override;

 private:
  void Release() override;
  RibbonLine line_;
  bool ownMaterial_ = false;
  LineId lineId_;
};

}  // namespace engine::render
