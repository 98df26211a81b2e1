// Loads and unloads scenes additively by name, with a callback per request. A request for a
// scene that is already loading or unloading joins the operation under way. Listens to the
// engine's scene notices from the earliest start-up phase, so it also sees the first scene.
// Main thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Scene.h"

namespace core {

class QelvSceneManager {
 public:
  using LoadCallback = std::function<void(const engine::Scene&)>;
  using UnloadCallback = std::function<void()>;

  static inline const char* kSystem = "[qelv] SceneManager";
  static inline const char* kColor = "blue";

  static void Init();
  // Loads sceneName additively, or serves the request from a scene that is open (with
  // notLoadIfLoaded) or already loading. sceneName may also be the scene's asset path without
  // its extension, with or without the leading assets folder. The callback may be empty.
  static void LoadAdditively(const std::string& sceneName, LoadCallback callback = {}, bool notLoadIfLoaded = false);
  static void Unload(const std::string& sceneName, UnloadCallback callback = {});
  static void Unload(const engine::Scene& scene, UnloadCallback callback = {});
  // The first loaded scene of that name, walking the engine's scenes in index order.
  static std::optional<engine::Scene> GetSceneIfOpen(const std::string& sceneName);

  static std::vector<engine::Scene>& AdditiveScenes();
  static bool HasLoadRequest(const std::string& key);
  static bool HasUnloadRequest(const std::string& sceneName);
  static size_t LoadRequestCount();

  static engine::Event<const std::string&, engine::LoadSceneMode>& SceneLoadCompleted();
  static engine::Event<const std::string&>& SceneUnloadCompleted();
  static engine::Event<const engine::Scene&, const engine::Scene&>& ActiveSceneChanged();
};

}  // namespace core
