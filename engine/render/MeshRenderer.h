// Draws a mesh with a material at its object's pose. Renderers sharing a mesh and a material
// batch into one instanced draw; a property block's "_Color" colours one renderer without
// breaking that. Switching the component off (or its object) takes it out of the picture.
#pragma once
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RendererComponent.h"

namespace engine::render {

enum class ShadowCasting : std::uint8_t { Off, On };

class MeshRenderer : public RendererComponent {
 public:
  MeshRenderer();
  MeshRenderer(MeshPtr mesh, MaterialPtr material);
  ~MeshRenderer() override;

  const MeshPtr& mesh() const { return look_->mesh; }
  void SetMesh(MeshPtr mesh);
  const MaterialPtr& sharedMaterial() const { return look_->material; }
  void SetSharedMaterial(MaterialPtr material);
  // This renderer's own copy of its material, made on first use; it stops batching with the
  // renderers of the shared one.
  const MaterialPtr& material();

  void SetPropertyBlock(const PropertyBlock& block);
  void GetPropertyBlock(PropertyBlock& out) const;
  bool HasPropertyBlock() const { return hasColor_ || otherProperties_; }

  // Kept for scene data that sets them; the renderer draws no shadows and uses no probes.
  ShadowCasting shadowCastingMode = ShadowCasting::On;
  bool receiveShadows = true;
  bool useLightProbes = true;
  bool allowOcclusionWhenDynamic = true;

  // In a render world and shown.
  bool IsDrawn() const;
  MeshInstanceId Instance() const { return instance_; }

  void OnEnable() override;
  void OnDisable() override;
  void SyncTransform() override;

  // A mesh and a material together, shared by every renderer that has both (a voxel model's
  // thousands of renderers hold one).
  struct Look {
    MeshPtr mesh;
    MaterialPtr material;
  };

 private:
  void Release() override;
  void SetLook(MeshPtr mesh, MaterialPtr material);
  std::optional<Color> OwnColor() const { return hasColor_ ? std::optional<Color>(color_) : std::nullopt; }
  bool ownMaterial_ = false;
  bool hasColor_ = false;
  MeshInstanceId instance_;
  // The block's "_Color" inline (every voxel has one); a block with other colours is kept whole.
  Color color_{};
  std::shared_ptr<const Look> look_;
  std::unique_ptr<PropertyBlock> otherProperties_;
};

}  // namespace engine::render
