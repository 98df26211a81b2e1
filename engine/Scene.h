// Scenes: builders registered by name make a scene's objects; scenes load and unload
// additively and asynchronously (completing on a later frame), one is active, and the
// manager raises loaded, unloaded and active-changed notices in that order of events.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

// The objects of one open scene. Owned by the scene manager.
class SceneData {
 public:
  int handle = 0;
  std::string name;
  std::string path;
  bool isLoaded = false;
  bool persistent = false;
  std::vector<GameObject*> roots;  // in hierarchy order
  void AddRoot(GameObject* go);     // at the end
  void RemoveRoot(GameObject* go);
};

// A value handle to a scene; it stays valid to compare and name after the scene unloads.
struct Scene {
  int handle = 0;
  std::string name;
  std::string path;
  bool IsValid() const { return handle != 0; }
  bool isLoaded() const;
  SceneData* Data() const;
  std::vector<GameObject*> GetRootGameObjects() const;
  bool operator==(const Scene& o) const { return handle == o.handle; }
};

using SceneBuilder = std::function<void(const Scene&)>;

// The scenes the current run can load, by name (per run: a fresh engine has none registered).
class SceneRegistry {
 public:
  // Registers a builder; path defaults to "Assets/Scenes/<name>.scene".
  static void Register(const std::string& name, SceneBuilder builder, std::string path = {});
  static bool Has(const std::string& name);
  static const std::string* PathOf(const std::string& name);
  // Every registered scene path, in registration order (its "build index").
  static std::vector<std::string> Paths();
  static std::vector<std::string> Names();

 private:
  friend class SceneManager;
  struct Entry {
    std::string name;
    std::string path;
    SceneBuilder builder;
  };
  static std::vector<Entry>& Entries();
  static const Entry* Find(const std::string& name);
};

// A pending load or unload. Completion listeners run once; one added after completion runs at once.
class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  bool succeeded() const { return done_ && error_.empty(); }
  const std::string& error() const { return error_; }
  float progress() const { return done_ ? 1.0f : 0.0f; }
  const Scene& scene() const { return scene_; }
  void OnCompleted(std::function<void(AsyncOperation&)> fn);

 private:
  friend class SceneManager;
  void Complete(std::string error);
  bool done_ = false;
  std::string error_;
  Scene scene_;
  std::vector<std::function<void(AsyncOperation&)>> listeners_;
};

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();

  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Additive);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);  // the first open one of that name
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(const Scene& scene);
  // Builds and wakes a scene now (the engine's first scene).
  Scene LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);

  Scene GetActiveScene() const;
  bool SetActiveScene(const Scene& scene);
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  Scene GetSceneAt(int index) const;
  Scene GetSceneByName(const std::string& name) const;
  Scene GetSceneByPath(const std::string& path) const;
  Scene PersistentScene() const;
  std::vector<Scene> LoadedScenes() const;

  Event<const Scene&, LoadSceneMode> sceneLoaded;
  Event<const Scene&> sceneUnloaded;
  Event<const Scene&, const Scene&> activeSceneChanged;

  // The scene new objects go to (the one being built or woken, else the active one).
  SceneData* SceneForNewObjects();
  SceneData* Find(int handle) const;
  SceneData* PersistentData() { return persistent_.get(); }
  // Runs the pending requests; called once per frame by the engine.
  void ProcessRequests();
  bool HasPendingRequests() const { return !requests_.empty(); }
  // Destroys every scene (the persistent one too), running hooks; used at shutdown.
  void DestroyAll();
  bool IsBuilding() const { return building_ != nullptr && buildingHooksDeferred_; }

 private:
  struct Request {
    bool load = true;
    std::string name;
    int handle = 0;
    LoadSceneMode mode = LoadSceneMode::Additive;
    std::shared_ptr<AsyncOperation> op;
  };
  Scene ToScene(const SceneData& d) const { return Scene{d.handle, d.name, d.path}; }
  bool Build(const std::string& name, LoadSceneMode mode, Scene& out, std::string& error);
  void Unload(SceneData* data);

  std::vector<std::unique_ptr<SceneData>> scenes_;  // open scenes, in load order
  std::unique_ptr<SceneData> persistent_;
  std::vector<Request> requests_;
  SceneData* active_ = nullptr;
  SceneData* building_ = nullptr;
  bool buildingHooksDeferred_ = false;
  int nextHandle_ = 1;
};

}  // namespace engine
