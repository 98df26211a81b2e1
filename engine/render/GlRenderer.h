// The OpenGL 3.3 core renderer. Needs a current context (see Window); draws opaque instance
// batches (one instanced draw each), then transparent ones, then ribbons and particles, then
// the 2D list, into the default framebuffer. GPU copies of meshes, textures and instance
// buffers are made on first use and kept in step with their CPU versions.
#pragma once
#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace engine::render {

class GlRenderer : public IRenderer {
 public:
  using ProcLookup = void* (*)(const char*);
  // Loads the GL entry points through `lookup` and builds the shaders. Null, with `error`
  // filled, when the context lacks GL 3.3 or a shader does not build.
  static std::unique_ptr<GlRenderer> Create(ProcLookup lookup, std::string& error);
  ~GlRenderer() override;

  RendererKind Kind() const override { return RendererKind::OpenGL; }
  void Render(RenderWorld& world, const CameraView& camera, const DrawList2D* ui, int width, int height) override;
  const RenderStats& Stats() const override;
  bool ReadPixels(Image& out, std::string& error) override;
  void Finish() override;
  const std::string& Description() const;

 private:
  struct State;
  GlRenderer();
  std::unique_ptr<State> state_;
};

}  // namespace engine::render
