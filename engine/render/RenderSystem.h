// The rendering the engine owns: a window (or offscreen surface) with the GL renderer, or
// the null renderer when nothing can be shown; the RenderWorld the 3D components fill; the
// 2D list the UI fills each frame; and screenshots to PNG.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/CameraView.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Window.h"

namespace engine::render {

enum class RenderMode { Null, Window, Offscreen };
const char* RenderModeName(RenderMode mode);

// A screenshot renders offscreen; otherwise a window when there is a display, else nothing.
RenderMode ChooseRenderMode(bool screenshotRequested, bool displayAvailable);

class RenderSystem {
 public:
  // Null mode never fails. Window and offscreen modes fail (null, `error` filled) when the
  // window or the GL renderer cannot be made; the caller decides whether to fall back.
  static std::unique_ptr<RenderSystem> Create(RenderMode mode, const WindowOptions& options, std::string& error);
  ~RenderSystem();

  RenderMode Mode() const { return mode_; }
  Window* GetWindow() { return window_.get(); }
  IRenderer& Renderer() { return *renderer_; }
  RenderWorld& World() { return *world_; }
  // For components that must notice when the world is gone.
  std::weak_ptr<RenderWorld> SharedWorld() const { return world_; }
  DrawList2D& Ui() { return ui_; }
  // The target in pixels: the window's drawable, or the set size without one.
  int Width() const;
  int Height() const;
  // The size a null target pretends to have (ignored with a window).
  void SetNullSize(int width, int height);

  // Clears the 2D list for this frame at the target's size.
  void BeginFrame();
  // Draws the world through the camera and the 2D list over it, writes a requested
  // screenshot, and shows the frame.
  void EndFrame(const CameraView& camera);
  const RenderStats& Stats() const { return renderer_->Stats(); }

  // Writes the next frame to `path` when it is drawn; `done` hears whether it worked.
  void RequestScreenshot(std::filesystem::path path, std::function<void(bool ok, const std::string& error)> done = {});
  // Draws the current state again and writes it now. False, with `error`, for the null
  // renderer or when the file cannot be written.
  bool CaptureScreenshot(const std::filesystem::path& path, std::string& error);

 private:
  RenderSystem() = default;
  bool WriteFrame(const std::filesystem::path& path, std::string& error);

  RenderMode mode_ = RenderMode::Null;
  int requestedWidth_ = 540, requestedHeight_ = 960;
  std::unique_ptr<Window> window_;    // declared before the renderer: the context outlives it
  std::unique_ptr<IRenderer> renderer_;
  std::shared_ptr<RenderWorld> world_ = std::make_shared<RenderWorld>();
  DrawList2D ui_;
  CameraView lastCamera_;
  std::filesystem::path pendingShot_;
  std::function<void(bool, const std::string&)> pendingDone_;
  bool shotPending_ = false;
};

}  // namespace engine::render
