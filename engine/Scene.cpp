/*
 * Builds scenes from registered builder functions, keeps the open ones and tears them down. The
 * async calls only queue a request; ProcessRequests later works through the queue with Build and
 * Unload, while LoadSceneNow goes to Build at once. A Scene is a light value whose handle is
 * looked up again when its data is needed, so one kept after an unload finds nothing. While a
 * builder or the wake hooks run, building_ directs new objects to the scene being made.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

bool Scene::isLoaded() const {
  SceneData* d = Data();
  return d && d->isLoaded;
}

// Null without an engine, for handle 0 and for a scene that is gone. The pointer is good only
// while the scene stays open, so callers fetch it afresh.
SceneData* Scene::Data() const {
  Engine* e = Engine::CurrentOrNull();
  return e && handle != 0 ? e->scenes().Find(handle) : nullptr;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  SceneData* d = Data();
  return d ? d->roots : std::vector<GameObject*>{};
}

// The run's registry.
std::vector<SceneRegistry::Entry>& SceneRegistry::Entries() { return RunState<std::vector<Entry>>(); }

// Registering a known name replaces its path and builder in place, so names stay unique and keep
// their position. With no path given, "Menu" gets "Assets/Scenes/Menu.scene".
void SceneRegistry::Register(const std::string& name, SceneBuilder builder, std::string path) {
  if (path.empty()) path = "Assets/Scenes/" + name + ".scene";
  for (auto& e : Entries())
    if (e.name == name) {
      e.path = std::move(path);
      e.builder = std::move(builder);
      return;
    }
  Entries().push_back({name, std::move(path), std::move(builder)});
}

// The pointer leads into the registry's vector, so a later Register that adds an entry may
// invalidate it.
const SceneRegistry::Entry* SceneRegistry::Find(const std::string& name) {
  for (auto& e : Entries())
    if (e.name == name) return &e;
  return nullptr;
}

bool SceneRegistry::Has(const std::string& name) { return Find(name) != nullptr; }

const std::string* SceneRegistry::PathOf(const std::string& name) {
  const Entry* e = Find(name);
  return e ? &e->path : nullptr;
}

std::vector<std::string> SceneRegistry::Paths() {
  std::vector<std::string> out;
  for (auto& e : Entries()) out.push_back(e.path);
  return out;
}

std::vector<std::string> SceneRegistry::Names() {
  std::vector<std::string> out;
  for (auto& e : Entries()) out.push_back(e.name);
  return out;
}

// On a finished operation the listener runs before this returns; otherwise it waits for Complete.
// In both cases an exception from it is logged and goes no further.
void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
  if (done_) {
    try {
      fn(*this);
    } catch (...) {
      Log::CurrentException("scene operation listener");
    }
    return;
  }
  listeners_.push_back(std::move(fn));
}

void AsyncOperation::Complete(std::string error) {
  done_ = true;
  error_ = std::move(error);
  // Taken out before the calls, and done_ is already set, so a listener that adds another one has
  // it run at once without disturbing this loop.
  auto listeners = std::move(listeners_);
  listeners_.clear();
  for (auto& fn : listeners) {
    try {
      fn(*this);
    } catch (...) {
      Log::CurrentException("scene operation listener");
    }
  }
}

SceneManager::SceneManager() : persistent_(std::make_unique<SceneData>()) {
  // Find matches this handle separately, as the persistent scene is not in scenes_; lookups by
  // name, path or index therefore pass it over.
  persistent_->handle = -1;
  persistent_->name = "DontDestroyOnLoad";
  persistent_->persistent = true;
  persistent_->isLoaded = true;
}

SceneManager::~SceneManager() = default;

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  op->scene_.name = name;
  // Until the request is processed, the operation's scene carries just the name.
  requests_.push_back({true, name, 0, mode, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  // The name is looked up now, so a scene whose load is still queued is not found, and the unload
  // ends in an error when processed.
  return UnloadSceneAsync(GetSceneByName(name));
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const Scene& scene) {
  auto op = std::make_shared<AsyncOperation>();
  op->scene_ = scene;
  requests_.push_back({false, scene.name, scene.handle, LoadSceneMode::Additive, op});
  return op;
}

Scene SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
  Scene out;
  std::string error;
  if (!Build(name, mode, out, error)) {
    Log::Error(error);
    return {};
  }
  return out;
}

void SceneManager::ProcessRequests() {
  if (requests_.empty()) return;
  std::vector<Request> batch;
  // Requests made by builders, hooks or listeners during this pass land in the emptied queue and
  // wait for the next call, leaving the loop's vector alone.
  batch.swap(requests_);
  for (auto& r : batch) {
    if (r.load) {
      Scene scene;
      std::string error;
      bool ok = Build(r.name, r.mode, scene, error);
      r.op->scene_ = ok ? scene : Scene{0, r.name, {}};
      if (!ok) Log::Error(error);
      r.op->Complete(ok ? std::string() : error);
    } else {
      // The handle is checked only now: if two unloads of one scene are queued, the first closes
      // it and the second completes with the error below.
      SceneData* d = r.handle != 0 ? Find(r.handle) : nullptr;
      if (!d || d->persistent) {
        std::string error = "Scene to unload is not open: '" + r.name + "'";
        Log::Error(error);
        r.op->Complete(error);
        continue;
      }
      Unload(d);
      r.op->Complete({});
    }
  }
}

bool SceneManager::Build(const std::string& name, LoadSceneMode mode, Scene& out, std::string& error) {
  const SceneRegistry::Entry* entry = SceneRegistry::Find(name);
  if (!entry) {
    error = "Scene '" + name + "' couldn't be loaded because it has not been registered";
    return false;
  }
  Engine& engine = Engine::Current();
  auto data = std::make_unique<SceneData>();
  data->handle = nextHandle_++;
  data->name = entry->name;
  data->path = entry->path;
  SceneData* raw = data.get();
  Scene scene = ToScene(*raw);

  // Saved and put back because a builder may itself load a scene, which nests this method.
  SceneData* previousBuilding = building_;
  bool previousDefer = engine.deferHooks();
  building_ = raw;
  buildingHooksDeferred_ = true;
  engine.SetDeferHooks(true);
  SceneBuilder builder = entry->builder;  // the registry may change while building
  bool built = true;
  try {
    builder(scene);
  } catch (const std::exception& e) {
    error = "Scene '" + name + "' failed to build: " + e.what();
    built = false;
  } catch (...) {
    error = "Scene '" + name + "' failed to build";
    built = false;
  }
  // Hooks are let through again before Wake, which runs those held back during the build.
  engine.SetDeferHooks(previousDefer);
  buildingHooksDeferred_ = false;
  if (!built) {
    // Nothing was woken, so the half-built objects go without hooks.
    auto roots = raw->roots;
    for (GameObject* go : roots) engine.DestroyNow(go);
    building_ = previousBuilding;
    return false;
  }

  // Listed before the new scene joins scenes_, so it is not among those to unload. They close only
  // after it has woken, so old and new are open together for a while.
  std::vector<SceneData*> others;
  if (mode == LoadSceneMode::Single)
    for (auto& s : scenes_) others.push_back(s.get());

  raw->isLoaded = true;
  scenes_.push_back(std::move(data));
  // The objects made by wake hooks belong to this scene too.
  engine.Wake(*raw);
  building_ = previousBuilding;

  for (SceneData* o : others) Unload(o);
  // After a Single load this often changes nothing. With A active and C also open, loading B
  // unloads A and makes C active, then unloads C and makes B active; SetActiveScene then finds B
  // active and raises no further event.
  if (!active_ || mode == LoadSceneMode::Single) SetActiveScene(scene);
  out = scene;
  sceneLoaded.Raise(scene, mode);
  return true;
}

void SceneManager::Unload(SceneData* data) {
  Engine& engine = Engine::Current();
  Scene scene = ToScene(*data);
  // Set first, so destroy hooks see the scene as not loaded and SetActiveScene refuses it.
  data->isLoaded = false;
  // A copy, because destroying a root takes it off data->roots; the Ref test skips a root that an
  // earlier destroy has already removed.
  auto roots = data->roots;
  for (GameObject* go : roots)
    if (Ref<GameObject> ref(go); ref) engine.DestroyNow(go);
  // Objects made by destroy hooks in this scene go too.
  while (!data->roots.empty()) engine.DestroyNow(data->roots.front());
  bool wasActive = active_ == data;
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == data; });
  std::unique_ptr<SceneData> keep;
  if (it != scenes_.end()) {
    // Keeps the data alive until this method returns, while Find no longer gives it to the
    // listeners below.
    keep = std::move(*it);
    scenes_.erase(it);
  }
  if (wasActive) {
    active_ = scenes_.empty() ? nullptr : scenes_.front().get();
    Scene now = active_ ? ToScene(*active_) : Scene{};
    activeSceneChanged.Raise(scene, now);
  }
  sceneUnloaded.Raise(scene);
}

Scene SceneManager::GetActiveScene() const { return active_ ? ToScene(*active_) : Scene{}; }

bool SceneManager::SetActiveScene(const Scene& scene) {
  SceneData* d = Find(scene.handle);
  if (!d || d->persistent || !d->isLoaded) return false;
  if (d == active_) return true;
  Scene old = GetActiveScene();
  active_ = d;
  activeSceneChanged.Raise(old, ToScene(*d));
  return true;
}

Scene SceneManager::GetSceneAt(int index) const {
  if (index < 0 || index >= sceneCount()) return {};
  return ToScene(*scenes_[static_cast<size_t>(index)]);
}

Scene SceneManager::GetSceneByName(const std::string& name) const {
  // Several open scenes may share a name; the one opened first wins.
  for (auto& s : scenes_)
    if (s->name == name) return ToScene(*s);
  return {};
}

Scene SceneManager::GetSceneByPath(const std::string& path) const {
  for (auto& s : scenes_)
    if (s->path == path) return ToScene(*s);
  return {};
}

Scene SceneManager::PersistentScene() const { return ToScene(*persistent_); }

std::vector<Scene> SceneManager::LoadedScenes() const {
  std::vector<Scene> out;
  for (auto& s : scenes_) out.push_back(ToScene(*s));
  return out;
}

// A scene under construction comes before the active one, and the persistent scene takes objects
// made when neither exists.
SceneData* SceneManager::SceneForNewObjects() {
  if (building_) return building_;
  if (active_) return active_;
  return persistent_.get();
}

SceneData* SceneManager::Find(int handle) const {
  if (handle == persistent_->handle) return persistent_.get();
  for (auto& s : scenes_)
    if (s->handle == handle) return s.get();
  return nullptr;
}

void SceneManager::DestroyAll() {
  while (!scenes_.empty()) Unload(scenes_.back().get());
  Engine& engine = Engine::Current();
  while (!persistent_->roots.empty()) engine.DestroyNow(persistent_->roots.front());
  // Comes last so that requests queued by destroy hooks are dropped too; their operations are not
  // completed.
  requests_.clear();
}

}  // namespace engine
