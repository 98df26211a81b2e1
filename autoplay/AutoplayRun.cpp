/*
 * Builds the bot's object asleep, fills in its settings and callbacks, then wakes it and returns a
 * reference. From then on the frame loop drives the bot, and its results come back through the
 * callbacks.
 */
#include "autoplay/AutoplayRun.h"

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "autoplay/LevelAim.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/SceneRenderer.h"

namespace autoplay {

engine::Ref<AutoplayBot> StartAutoplay(const AutoplayOptions& options) {
  engine::Random::SetCurrent(std::make_shared<engine::DefaultRandom>(options.seed));
  engine::GameObject* go = engine::GameObject::Create("[Autoplay]");
  engine::KeepAcrossScenes(go);
  // Woken only once it is set up, so its first frame sees every setting.
  go->SetActive(false);
  auto* bot = go->AddComponent<AutoplayBot>();
  bot->attempts = options.attempts;
  bot->seed = options.seed;
  bot->aim = LevelAim();
  int attempt = 0;
  // The count lives inside the callback, which outlives this function: the first call prints 1,
  // the next 2.
  bot->onAttempt = [attempt](const AttemptResult& r) mutable {
    std::printf("attempt %d: %s\n", ++attempt, r.Line().c_str());
    // Output to a pipe or file would otherwise sit in a buffer.
    std::fflush(stdout);
  };
  if (options.shotsDir) {
    bot->lookAtNotifications = true;
    const std::filesystem::path dir = *options.shotsDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Keeps its own copy of the path, as options may be gone by then; the moment "shot" becomes
    // shot.png there.
    bot->onMoment = [dir](const std::string& moment) {
      if (auto* renderer = engine::render::SceneRenderer::Current())
        renderer->RequestScreenshot(dir / (moment + ".png"), [moment](bool ok, const std::string& error) {
          if (!ok) engine::Log::Error("screenshot " + moment + ": " + error);
        });
    };
  }
  go->SetActive(true);
  return engine::Ref<AutoplayBot>(bot);
}

}  // namespace autoplay
