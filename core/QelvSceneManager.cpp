/*
 * Pairs load and unload requests with the engine notices that answer them. LoadAdditively and
 * Unload subscribe to the engine, then join a request waiting under the same key or store a new
 * one; only a newly stored request can start an engine operation. Success arrives through the
 * scene notices, which take the request out and run its callbacks, while the operation's
 * completion handler acts only on failure and drops the request. The request lists, events and
 * connections sit in one SceneState that these steps share.
 */
#include "core/QelvSceneManager.h"

#include <algorithm>

#include "core/QelvLog.h"
#include "core/ScenePathMatch.h"
#include "engine/Engine.h"
#include "engine/RunState.h"

namespace core {

namespace {
// The key is the caller's own text, so a scene asked for by name and by path has two entries, each
// with its own engine load.
struct LoadRequest {
  std::string key;
  std::vector<QelvSceneManager::LoadCallback> callbacks;
};
struct UnloadRequest {
  std::string name;
  std::vector<QelvSceneManager::UnloadCallback> callbacks;
};

struct SceneState {
  std::vector<engine::Scene> additiveScenes;
  // Kept in request order, so a path-keyed match is deterministic.
  std::vector<LoadRequest> loads;
  std::vector<UnloadRequest> unloads;
  engine::Event<const std::string&, engine::LoadSceneMode> loadCompleted;
  engine::Event<const std::string&> unloadCompleted;
  engine::Event<const engine::Scene&, const engine::Scene&> activeChanged;
  engine::ConnectionList connections;
  engine::Engine* subscribedTo = nullptr;
};

SceneState& S() { return engine::RunState<SceneState>(); }

// The compile-time branch picks the field to compare, because the two request types name theirs
// differently.
template <typename Vec, typename Key>
auto FindEntry(Vec& v, const Key& key) {
  return std::find_if(v.begin(), v.end(), [&](const auto& e) {
    if constexpr (std::is_same_v<typename Vec::value_type, LoadRequest>) return e.key == key;
    else return e.name == key;
  });
}

// Joins the request under way for key, or stores a new one; true when it joined.
template <typename Vec, typename Callback>
bool JoinOrStore(Vec& requests, const std::string& key, Callback callback) {
  auto it = FindEntry(requests, key);
  const bool joined = it != requests.end();
  if (!joined) {
    requests.push_back({key, {}});
    // push_back invalidated the old iterator, so it is taken afresh from the new end.
    it = std::prev(requests.end());
  }
  // An empty callback is not stored, but its request is, so later callers can still join it.
  if (callback) it->callbacks.push_back(std::move(callback));
  return joined;
}

// Removes the request of an engine operation that failed, so a later request tries again; its
// callbacks are dropped, never called with an empty scene. Returns how many went.
template <typename Vec>
size_t DropFailed(Vec& requests, const std::string& key) {
  auto it = FindEntry(requests, key);
  if (it == requests.end()) return 0;
  size_t dropped = it->callbacks.size();
  requests.erase(it);
  return dropped;
}

// Takes a request's callbacks out before they run, so a throwing callback leaves no entry behind.
template <typename Vec, typename It>
auto TakeCallbacks(Vec& v, It it) {
  auto callbacks = std::move(it->callbacks);
  v.erase(it);
  return callbacks;
}

void OnSceneLoaded(const engine::Scene& scene, engine::LoadSceneMode mode) {
  SceneState& s = S();
  s.additiveScenes.push_back(scene);
  s.loadCompleted.Raise(scene.name, mode);
  // Searched only after the event is raised: a listener may add requests, which would invalidate
  // an iterator found earlier.
  auto it = FindEntry(s.loads, scene.name);
  // A key equal to the scene's name wins; otherwise the first request whose path fits is served. A
  // scene "Intro" at "Assets/Levels/Intro.scene" thus answers the key "Levels/Intro".
  if (it == s.loads.end())
    it = std::find_if(s.loads.begin(), s.loads.end(),
                      [&](const LoadRequest& r) { return ScenePathMatchesKey(scene.path, r.key); });
  if (it == s.loads.end()) return;
  // With the entry gone before the callbacks run, a callback may request the same key again and
  // start a new load instead of joining this finished one.
  auto callbacks = TakeCallbacks(s.loads, it);
  for (auto& cb : callbacks)
    if (cb) cb(scene);
}

// Unload requests are keyed by scene name alone, so no path match is tried.
void OnSceneUnloaded(const engine::Scene& scene) {
  SceneState& s = S();
  s.unloadCompleted.Raise(scene.name);
  auto it = FindEntry(s.unloads, scene.name);
  if (it == s.unloads.end()) return;
  auto callbacks = TakeCallbacks(s.unloads, it);
  for (auto& cb : callbacks)
    if (cb) cb();
}

void OnActiveSceneChanged(const engine::Scene& previous, const engine::Scene& next) {
  QelvLog::Log(QelvSceneManager::kColor, QelvSceneManager::kSystem, "Change:" + previous.name + " to:" + next.name);
  S().activeChanged.Raise(previous, next);
}

void EnsureSubscribed() {
  SceneState& s = S();
  engine::Engine& engine = engine::Engine::Current();
  if (s.subscribedTo == &engine && s.connections.Size() == 3) return;
  // Cleared before connecting, because leftovers would push the size past 3 and make each later
  // call subscribe again.
  s.connections.Clear();
  engine::SceneManager& sm = engine.scenes();
  s.connections.Add(sm.sceneLoaded.Connect(OnSceneLoaded));
  s.connections.Add(sm.sceneUnloaded.Connect(OnSceneUnloaded));
  s.connections.Add(sm.activeSceneChanged.Connect(OnActiveSceneChanged));
  s.subscribedTo = &engine;
}

// The registered scene a request key names: the name itself, or the scene whose path it matches.
std::string EngineSceneName(const std::string& key) {
  // An exact name takes precedence over a path match, and a key that fits neither goes to the
  // engine unchanged.
  if (engine::SceneRegistry::Has(key)) return key;
  for (const std::string& name : engine::SceneRegistry::Names())
    if (const std::string* path = engine::SceneRegistry::PathOf(name); path && ScenePathMatchesKey(*path, key))
      return name;
  return key;
}
}  // namespace

void QelvSceneManager::Init() {
  EnsureSubscribed();
  QelvLog::Log(kColor, kSystem, "init");
}

void QelvSceneManager::LoadAdditively(const std::string& sceneName, LoadCallback callback, bool notLoadIfLoaded) {
  EnsureSubscribed();
  if (sceneName.empty()) {
    QelvLog::LogError(kSystem, "LoadAdditively refused: the scene name is empty");
    return;
  }
  if (notLoadIfLoaded)
    if (auto open = GetSceneIfOpen(sceneName)) {
      // Runs before LoadAdditively returns, and no request is stored.
      if (callback) callback(*open);
      return;
    }
  // Stored before the engine is asked, so the notice finds the request; a joined request needs no
  // second load.
  if (JoinOrStore(S().loads, sceneName, std::move(callback))) return;
  auto op = engine::Engine::Current().scenes().LoadSceneAsync(EngineSceneName(sceneName), engine::LoadSceneMode::Additive);
  // The key is captured by value because the caller's string may be gone when the operation
  // completes.
  op->OnCompleted([sceneName](engine::AsyncOperation& done) {
    if (done.succeeded()) return;
    size_t dropped = DropFailed(S().loads, sceneName);
    QelvLog::LogError(kSystem, "Scene '" + sceneName + "' failed to load (" + done.error() + "); " +
                                   std::to_string(dropped) + " callback(s) dropped");
  });
}

void QelvSceneManager::Unload(const std::string& sceneName, UnloadCallback callback) {
  EnsureSubscribed();
  SceneState& s = S();
  if (JoinOrStore(s.unloads, sceneName, std::move(callback))) return;
  auto additive = std::find_if(s.additiveScenes.begin(), s.additiveScenes.end(),
                               [&](const engine::Scene& sc) { return sc.name == sceneName; });
  // The scene leaves the list at once, before the engine has finished unloading it.
  if (additive != s.additiveScenes.end()) s.additiveScenes.erase(additive);

  if (GetSceneIfOpen(sceneName)) {
    auto op = engine::Engine::Current().scenes().UnloadSceneAsync(sceneName);
    op->OnCompleted([sceneName](engine::AsyncOperation& done) {
      if (done.succeeded()) return;
      size_t dropped = DropFailed(S().unloads, sceneName);
      QelvLog::LogError(kSystem, "Scene '" + sceneName + "' failed to unload (" + done.error() + "); " +
                                     std::to_string(dropped) + " callback(s) dropped");
    });
    return;
  }
  // No scene of that name is open, so no unload is started and the request stored above is
  // answered here. The entry is certain to exist, since nothing in between removes it.
  auto it = FindEntry(s.unloads, sceneName);
  auto callbacks = TakeCallbacks(s.unloads, it);
  for (auto& cb : callbacks)
    if (cb) cb();
}

void QelvSceneManager::Unload(const engine::Scene& scene, UnloadCallback callback) { Unload(scene.name, std::move(callback)); }

std::optional<engine::Scene> QelvSceneManager::GetSceneIfOpen(const std::string& sceneName) {
  engine::SceneManager& sm = engine::Engine::Current().scenes();
  for (int i = 0; i < sm.sceneCount(); ++i) {
    engine::Scene scene = sm.GetSceneAt(i);
    if (scene.name == sceneName) return scene;
  }
  return std::nullopt;
}

std::vector<engine::Scene>& QelvSceneManager::AdditiveScenes() { return S().additiveScenes; }

// Compares the key as it was requested: a load asked for by path is not found under the scene's
// name.
bool QelvSceneManager::HasLoadRequest(const std::string& key) { return FindEntry(S().loads, key) != S().loads.end(); }

bool QelvSceneManager::HasUnloadRequest(const std::string& sceneName) {
  return FindEntry(S().unloads, sceneName) != S().unloads.end();
}

size_t QelvSceneManager::LoadRequestCount() { return S().loads.size(); }

engine::Event<const std::string&, engine::LoadSceneMode>& QelvSceneManager::SceneLoadCompleted() {
  return S().loadCompleted;
}
engine::Event<const std::string&>& QelvSceneManager::SceneUnloadCompleted() { return S().unloadCompleted; }
engine::Event<const engine::Scene&, const engine::Scene&>& QelvSceneManager::ActiveSceneChanged() {
  return S().activeChanged;
}

}  // namespace core
