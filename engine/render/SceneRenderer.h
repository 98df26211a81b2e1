// Binds a RenderSystem to the engine's frame: window events at the start of each frame
// (closing quits, minimising pauses), then in the render phase the renderers of objects that
// moved are brought up to date (from the transforms' change notices, so a still model costs
// nothing) and the 2D list is opened for the UI, which draws in `drawUi` in hierarchy order
// and in the immediate-mode pass after it (its UiBridge draws the UI tree and the labels, and
// feeds the window's events to input); at the end of the frame the main camera's view is
// drawn and shown, through Camera::main(). It also runs the frame loop and the "--screenshot FILE" mode.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/CommandLine.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/render/RenderSystem.h"

namespace engine {
class Camera;
}

namespace engine::render {

class UiBridge;

// The view a Camera component draws: its object's pose, its lens and its background.
CameraView CameraViewOf(const Camera& camera);

struct RenderLaunch {
  RenderMode mode = RenderMode::Null;
  std::filesystem::path screenshot;  // empty: none
  int screenshotFrame = 60;          // the frame written, counted from the first
  WindowOptions window;
};

// "--screenshot FILE" and "--screenshot-frame N" for a program's command line.
void AddRenderOptions(CommandLine& commandLine);
// The launch the parsed command line asks for: offscreen for a screenshot, else a window
// when there is a display, else nothing drawn.
RenderLaunch RenderLaunchFrom(const CommandLine& commandLine);

class SceneRenderer {
 public:
  SceneRenderer(Engine& engine, std::unique_ptr<RenderSystem> system);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Makes the render system for a launch and binds it; null with `error` when the window or
  // the offscreen context cannot be made.
  static std::unique_ptr<SceneRenderer> Launch(Engine& engine, const RenderLaunch& launch, std::string& error);
  // The one bound to the running engine, if any.
  static SceneRenderer* Current();

  RenderSystem& System() { return *system_; }
  RenderWorld& World() { return system_->World(); }
  std::weak_ptr<RenderWorld> SharedWorld() const { return system_->SharedWorld(); }
  DrawList2D& Ui() { return system_->Ui(); }
  const RenderStats& Stats() const { return system_->Stats(); }
  // The viewport cameras and canvases use: the window's drawable size, or without a window
  // whatever the viewport's source says.
  int ScreenWidth() const;
  int ScreenHeight() const;
  // The view drawn last (the main camera's, or a default one without a camera).
  const CameraView& LastView() const { return lastView_; }

  // Raised each frame in the render phase with the opened 2D list.
  Event<DrawList2D&> drawUi;
  // Raised each drawn frame after the immediate-mode pass, with the same list (over the UI).
  Event<DrawList2D&> drawImmediateUi;

  // Writes the next drawn frame to `path`; `done` hears the outcome. False (and an error in
  // the log) when nothing is drawn: the null renderer keeps no pixels.
  bool RequestScreenshot(std::filesystem::path path, std::function<void(bool ok, const std::string& error)> done = {});
  // Writes `path` after `frame` frames and then asks the engine to quit.
  void ScreenshotAndQuit(std::filesystem::path path, int frame);
  // False once a screenshot asked for by ScreenshotAndQuit failed.
  bool ScreenshotOk() const { return screenshotOk_; }

  // Steps the engine until it is asked to quit: real time, paced to the target frame rate (60
  // when none is set and nothing else paces it), slowed while paused; in screenshot mode in
  // fixed 1/60 s steps as fast as they go; after maxFrames frames when that is above 0.
  // Returns the program's exit code.
  int Run(long long maxFrames = 0);

 private:
  void PollWindow();
  void SyncAndOpenFrame();
  void DrawFrame();

  Engine& engine_;
  std::unique_ptr<RenderSystem> system_;
  ListenerToken frameStartToken_ = 0, renderToken_ = 0, endToken_ = 0;
  ConnectionList windowConnections_;
  CameraView lastView_;
  std::filesystem::path quitShot_;
  int quitShotFrame_ = -1;
  int framesDrawn_ = 0;
  bool screenshotOk_ = true;
  bool shotRequested_ = false;
  std::unique_ptr<UiBridge> uiBridge_;  // the UI drawn and the window's input fed while bound
};

// The engine call: writes the next drawn frame as PNG through the current scene renderer.
// False (and an error in the log) when none draws pixels.
bool Screenshot(const std::filesystem::path& path, std::function<void(bool ok, const std::string& error)> done = {});

}  // namespace engine::render
