/*
 * Sets up the window and renderer for the chosen mode and runs the frame around them. BeginFrame
 * empties the 2D list, callers fill it and the world, and EndFrame draws both, serves a pending
 * screenshot and presents. Width and Height come from the window when there is one and from the
 * requested size otherwise.
 */
#include "engine/render/RenderSystem.h"

#include "engine/Log.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"

namespace engine::render {

const char* RenderModeName(RenderMode mode) {
  switch (mode) {
    case RenderMode::Null: return "null";
    case RenderMode::Window: return "window";
    case RenderMode::Offscreen: return "offscreen";
  }
  return "?";
}

RenderMode ChooseRenderMode(bool screenshotRequested, bool displayAvailable) {
  if (screenshotRequested) return RenderMode::Offscreen;
  return displayAvailable ? RenderMode::Window : RenderMode::Null;
}

RenderSystem::~RenderSystem() {
  renderer_.reset();
  window_.reset();
}

std::unique_ptr<RenderSystem> RenderSystem::Create(RenderMode mode, const WindowOptions& options, std::string& error) {
  std::unique_ptr<RenderSystem> rs(new RenderSystem());
  rs->mode_ = mode;
  rs->requestedWidth_ = std::max(options.width, 1);
  rs->requestedHeight_ = std::max(options.height, 1);
  if (mode == RenderMode::Null) {
    rs->renderer_ = std::make_unique<NullRenderer>();
    return rs;
  }
  WindowOptions wo = options;
  // The mode decides, whatever the caller's options say.
  wo.offscreen = mode == RenderMode::Offscreen;
  rs->window_ = Window::Open(wo, error);
  if (!rs->window_) return nullptr;
  // The window comes first because the renderer looks up its GL functions through it. On failure,
  // returning destroys rs and with it the window just opened.
  auto gl = GlRenderer::Create(&Window::GetProcAddress, error);
  if (!gl) return nullptr;
  Log::Info(std::string("render: ") + RenderModeName(mode) + ", " + gl->Description());
  rs->renderer_ = std::move(gl);
  return rs;
}

void RenderSystem::SetNullSize(int width, int height) {
  requestedWidth_ = std::max(width, 1);
  requestedHeight_ = std::max(height, 1);
}

int RenderSystem::Width() const { return window_ ? window_->Width() : requestedWidth_; }
int RenderSystem::Height() const { return window_ ? window_->Height() : requestedHeight_; }

void RenderSystem::BeginFrame() { ui_.Begin(Width(), Height()); }

void RenderSystem::EndFrame(const CameraView& camera) {
  // Kept so CaptureScreenshot can draw the same view between frames.
  lastCamera_ = camera;
  renderer_->Render(*world_, camera, &ui_, Width(), Height());
  // Pixels are read before Present, since a buffer swap may leave the back buffer's contents
  // undefined.
  if (shotPending_) {
    shotPending_ = false;
    std::string error;
    bool ok = WriteFrame(pendingShot_, error);
    if (!ok) Log::Error("screenshot: " + error);
    // Moved out before the call, so `done` may request another screenshot without replacing the
    // function that is running or losing the new request.
    auto done = std::move(pendingDone_);
    pendingDone_ = nullptr;
    if (done) done(ok, error);
  }
  if (window_) window_->Present();
}

void RenderSystem::RequestScreenshot(std::filesystem::path path, std::function<void(bool, const std::string&)> done) {
  // One request is held at a time: a second one before the next frame replaces the first along
  // with its callback.
  pendingShot_ = std::move(path);
  pendingDone_ = std::move(done);
  shotPending_ = true;
}

bool RenderSystem::CaptureScreenshot(const std::filesystem::path& path, std::string& error) {
  if (renderer_->Kind() == RendererKind::Null) {
    error = "no pixels to capture: rendering is off (no display and no offscreen surface)";
    return false;
  }
  // Draws again rather than reading what the last Present left behind, using the 2D list as it
  // stands now.
  renderer_->Render(*world_, lastCamera_, &ui_, Width(), Height());
  return WriteFrame(path, error);
}

bool RenderSystem::WriteFrame(const std::filesystem::path& path, std::string& error) {
  Image img;
  if (!renderer_->ReadPixels(img, error)) return false;
  return img.WritePng(path, error);
}

}  // namespace engine::render
