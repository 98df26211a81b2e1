// Draws a mesh with a material at its object's pose. Renderers sharing a mesh and a material
// batch into one instanced draw; a property block's "_Color" colours one renderer without
// breaking that. Switching the component off (or its object) takes it out of the picture.
#pragma once
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RendererComponent.h"

namespace engine::render {

enum class ShadowCasting { Off, On };

class MeshRenderer : public RendererComponent {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr mesh, MaterialPtr material) : mesh_(std::move(mesh)), material_(std::move(material)) {}
  ~MeshRenderer() override;

  const MeshPtr& mesh() const { return mesh_; }
  void SetMesh(MeshPtr mesh);
  const MaterialPtr& sharedMaterial() const { return material_; }
  void SetSharedMaterial(MaterialPtr material);
  // This renderer's own copy of its material, made on first use; it stops batching with the
  // renderers of the shared one.
  const MaterialPtr& material();

  void SetPropertyBlock(const PropertyBlock& block);
  void GetPropertyBlock(PropertyBlock& out) const { out = block_; }
  bool HasPropertyBlock() const { return !block_.Empty(); }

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

 private:
  void Release() override;
  MeshPtr mesh_;
  MaterialPtr material_;
  bool ownMaterial_ = false;
  PropertyBlock block_;
  MeshInstanceId instance_;
};

}  // namespace engine::render
