/*
 * Hooks three steps into the engine's frame: polling the window, syncing moved renderers and
 * opening the frame, then drawing and closing it. A launch goes from the command line through
 * RenderLaunchFrom and Launch to the constructor, which registers those steps, and Run then calls
 * Engine::Step until something asks to quit. A screenshot run follows the same path:
 * ScreenshotAndQuit stores the request, DrawFrame makes it at the right frame, and its outcome
 * becomes Run's exit code.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Transform.h"
#include "engine/camera/Camera.h"
#include "engine/camera/Viewport.h"
#include "engine/render/RendererComponent.h"
#include "engine/render/UiBridge.h"

namespace engine::render {

namespace {
SceneRenderer* current = nullptr;
constexpr double kScreenshotStep = 1.0 / 60.0;
}  // namespace

// The camera must be on an object, as its transform is read unchecked; DrawFrame tests this first.
CameraView CameraViewOf(const Camera& camera) {
  CameraView v;
  const Transform& t = camera.gameObject()->transform();
  v.position = t.position();
  v.rotation = t.rotation();
  v.fieldOfView = camera.fieldOfView;
  v.orthographic = camera.orthographic;
  v.orthographicSize = camera.orthographicSize;
  v.nearClip = camera.nearClipPlane;
  v.farClip = camera.farClipPlane;
  v.background = camera.backgroundColor;
  v.clearColor = camera.clearFlags == CameraClear::SolidColor;
  return v;
}

void AddRenderOptions(CommandLine& cl) {
  cl.AddString("screenshot", "FILE", "draw offscreen, write one frame to FILE as PNG, then quit");
  cl.AddInt("screenshot-frame", "N", "the frame --screenshot writes", 60, 1, 100000);
}

RenderLaunch RenderLaunchFrom(const CommandLine& cl) {
  RenderLaunch launch;
  if (cl.Given("screenshot")) launch.screenshot = cl.String("screenshot");
  launch.screenshotFrame = static_cast<int>(cl.Int("screenshot-frame"));
  launch.mode = ChooseRenderMode(!launch.screenshot.empty(), DisplayAvailable());
  return launch;
}

SceneRenderer::SceneRenderer(Engine& engine, std::unique_ptr<RenderSystem> system)
    : engine_(engine), system_(std::move(system)) {
  current = this;
  // These callbacks hold this, so the destructor has to remove each one by its token.
  frameStartToken_ = engine_.AddSystem(SystemPhase::FrameStart, [this] { PollWindow(); });
  renderToken_ = engine_.AddSystem(SystemPhase::Render, [this] { SyncAndOpenFrame(); });
  endToken_ = engine_.AddSystem(SystemPhase::EndOfFrame, [this] { DrawFrame(); });
  if (Window* w = system_->GetWindow()) {
    // Cameras and canvases see the window's size, resized or not.
    Viewport::SetSizeSource([w] { return Vec2{static_cast<float>(w->Width()), static_cast<float>(w->Height())}; });
    // Set once by hand, since OnResized reports only later changes.
    Platform::SetScreenSize({w->Width(), w->Height()});
    windowConnections_.Add(w->OnCloseRequested.Connect([this] { engine_.RequestQuit(); }));
    windowConnections_.Add(w->OnMinimizedChanged.Connect([this](bool minimized) { engine_.SetPaused(minimized); }));
    windowConnections_.Add(w->OnResized.Connect([](int width, int height) { Platform::SetScreenSize({width, height}); }));
  }
  uiBridge_ = std::make_unique<UiBridge>(*this, engine_);
}

SceneRenderer::~SceneRenderer() {
  // The bridge goes first, while the renderer and engine it was given are still whole.
  uiBridge_.reset();
  engine_.RemoveSystem(SystemPhase::FrameStart, frameStartToken_);
  engine_.RemoveSystem(SystemPhase::Render, renderToken_);
  engine_.RemoveSystem(SystemPhase::EndOfFrame, endToken_);
  windowConnections_.Clear();
  // The size source holds the raw window pointer, so it is dropped here, before system_ is
  // destroyed with the members.
  if (system_->GetWindow()) Viewport::SetSizeSource(nullptr);
  // Cleared only if still ours: a renderer made later has already taken the place and must keep
  // it.
  if (current == this) current = nullptr;
}

std::unique_ptr<SceneRenderer> SceneRenderer::Launch(Engine& engine, const RenderLaunch& launch, std::string& error) {
  auto system = RenderSystem::Create(launch.mode, launch.window, error);
  if (!system) return nullptr;
  auto sr = std::make_unique<SceneRenderer>(engine, std::move(system));
  if (!launch.screenshot.empty()) sr->ScreenshotAndQuit(launch.screenshot, launch.screenshotFrame);
  return sr;
}

SceneRenderer* SceneRenderer::Current() { return current; }

// Rounded, not cut off: a viewport 1279.6 wide counts as 1280.
int SceneRenderer::ScreenWidth() const { return static_cast<int>(std::lround(Viewport::Width())); }
int SceneRenderer::ScreenHeight() const { return static_cast<int>(std::lround(Viewport::Height())); }

void SceneRenderer::PollWindow() {
  if (Window* w = system_->GetWindow()) w->PollEvents();
}

void SceneRenderer::SyncAndOpenFrame() {
  // Only the objects whose transforms moved since the last frame: a still model costs nothing.
  for (const Ref<GameObject>& ref : Transform::TakeChanged(TransformWatch::Render)) {
    GameObject* go = ref.Get();
    // The object may be gone by the time its notice is read.
    if (!go) continue;
    go->transform().ClearQueued(TransformWatch::Render);
    // Switched-off renderers are skipped: each sends its pose when it is switched on again.
    for (const auto& c : go->components())
      if (c->isActiveAndEnabled())
        if (auto* r = dynamic_cast<RendererComponent*>(c.get())) r->SyncTransform();
  }
  // Without a window the size comes from the viewport, read again each frame before the frame
  // opens.
  if (!system_->GetWindow()) system_->SetNullSize(ScreenWidth(), ScreenHeight());
  // Must come before drawUi, whose listeners draw into the list opened here.
  system_->BeginFrame();
  drawUi.Raise(system_->Ui());
}

void SceneRenderer::DrawFrame() {
  // Returns before framesDrawn_ grows, so minimised frames do not count towards the screenshot's
  // frame.
  if (Window* w = system_->GetWindow(); w && w->Minimized()) return;
  Camera* cam = Camera::main();
  lastView_ = cam && cam->gameObject() ? CameraViewOf(*cam) : CameraView{};
  // framesDrawn_ counts finished frames, so + 1 is this one: for frame 60 the request is made when
  // 59 are done. shotRequested_ keeps it to a single request.
  if (quitShotFrame_ >= 0 && !shotRequested_ && framesDrawn_ + 1 >= quitShotFrame_) {
    shotRequested_ = true;
    std::filesystem::path path = quitShot_;
    // Asked for before EndFrame so that this frame is the one written. The quit waits for the
    // callback, which asks for it whether or not the write succeeded.
    bool asked = RequestScreenshot(path, [this, path](bool ok, const std::string&) {
      screenshotOk_ = ok;
      if (ok) Log::Info("screenshot written to " + path.string());
      engine_.RequestQuit();
    });
    if (!asked) {
      screenshotOk_ = false;
      engine_.RequestQuit();
    }
  }
  drawImmediateUi.Raise(system_->Ui());
  system_->EndFrame(lastView_);
  ++framesDrawn_;
}

// When this returns false, `done` has already been called with the error; otherwise it is handed
// to the render system to call.
bool SceneRenderer::RequestScreenshot(std::filesystem::path path, std::function<void(bool, const std::string&)> done) {
  if (system_->Renderer().Kind() == RendererKind::Null) {
    const std::string error = "screenshot: nothing is drawn (no display and no offscreen surface)";
    Log::Error(error);
    if (done) done(false, error);
    return false;
  }
  system_->RequestScreenshot(std::move(path), std::move(done));
  return true;
}

void SceneRenderer::ScreenshotAndQuit(std::filesystem::path path, int frame) {
  quitShot_ = std::move(path);
  // At least 1, because a negative value means no screenshot was asked for.
  quitShotFrame_ = std::max(frame, 1);
}

int SceneRenderer::Run(long long maxFrames) {
  using Clock = std::chrono::steady_clock;
  // Read once, so ScreenshotAndQuit must be called before Run for fixed steps to apply.
  const bool fixedSteps = quitShotFrame_ >= 0;
  const bool vsynced = system_->Mode() == RenderMode::Window;
  auto last = Clock::now();
  for (long long frame = 0; !engine_.quitRequested() && !Platform::QuitRequested(); ++frame) {
    // A maxFrames of 0 or less sets no limit.
    if (maxFrames > 0 && frame >= maxFrames) {
      // Stopped before the frame a screenshot was asked for: that is a failed screenshot.
      if (quitShotFrame_ >= 0 && !shotRequested_) {
        Log::Error("screenshot: the run stopped after " + std::to_string(maxFrames) + " frames, before frame " +
                   std::to_string(quitShotFrame_));
        screenshotOk_ = false;
      }
      break;
    }
    const auto frameStart = Clock::now();
    // Real time is measured from one frame start to the next, so it includes the sleep. Fixed
    // steps make a screenshot independent of the machine's speed: 60 steps add up to one second.
    double delta = fixedSteps ? kScreenshotStep : std::chrono::duration<double>(frameStart - last).count();
    last = frameStart;
    engine_.Step(delta);
    if (fixedSteps) continue;
    const int target = engine_.time().targetFrameRate;
    // A target of 30 gives 1/30 s. With no target, a window gets 0 and is left to the display's
    // pacing, and the other modes get 1/60 s.
    double period = target > 0 ? 1.0 / target : (vsynced ? 0.0 : 1.0 / 60.0);
    // Paused, the loop makes at most about ten steps a second; a slower target, such as 5, keeps
    // its 0.2 s.
    if (engine_.paused()) period = std::max(period, 0.1);
    // The wake-up time counts from the frame's start, so work is part of the period: 4 ms of work
    // in a 100 ms period leaves 96 ms of sleep.
    if (period > 0)
      std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period)));
  }
  // Only a failed screenshot gives 1; a run without one returns 0.
  return screenshotOk_ ? 0 : 1;
}

// With no renderer, `done` hears the error before false is returned, just as in RequestScreenshot,
// so callers handle both failures alike.
bool Screenshot(const std::filesystem::path& path, std::function<void(bool, const std::string&)> done) {
  SceneRenderer* sr = SceneRenderer::Current();
  if (!sr) {
    const std::string error = "screenshot: no renderer is running";
    Log::Error(error);
    if (done) done(false, error);
    return false;
  }
  return sr->RequestScreenshot(path, std::move(done));
}

}  // namespace engine::render
