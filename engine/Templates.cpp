/*
 * Keeps the run's templates in a map by name, builds objects from them, and finds live objects by
 * name. Instantiate creates the object, hands it to the builder and sets its pose last, so the
 * builder works on an object not yet placed. An unknown name or a throwing builder is logged and
 * gives null.
 */
#include "engine/Templates.h"

#include <algorithm>
#include <map>

#include "engine/Engine.h"
#include "engine/Find.h"
#include "engine/RunState.h"

namespace engine {

namespace {
struct Entry {
  Templates::Builder builder;
  std::vector<std::type_index> types;
};
struct TemplateRun {
  std::map<std::string, Entry> entries;
};
std::map<std::string, Entry>& Registry() { return RunState<TemplateRun>().entries; }
}  // namespace

void Templates::RegisterTypes(const std::string& name, Builder builder, std::vector<std::type_index> rootTypes) {
  // Registering a name again replaces its builder and root types.
  Registry()[name] = Entry{std::move(builder), std::move(rootTypes)};
}

bool Templates::Has(const std::string& name) { return Registry().count(name) != 0; }

bool Templates::RootHasType(const std::string& name, std::type_index type) {
  auto it = Registry().find(name);
  if (it == Registry().end()) return false;
  const auto& v = it->second.types;
  return std::find(v.begin(), v.end(), type) != v.end();
}

GameObject* Templates::Instantiate(const std::string& name, Transform* parent, Vec3 position, Quat rotation,
                                   bool worldSpace) {
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    Log::Error("Template not found: " + name);
    return nullptr;
  }
  // Copied because the builder may register templates itself, even this name, which would replace
  // the function while it runs.
  Builder builder = it->second.builder;
  GameObject* go = GameObject::Create(name, parent);
  Ref<GameObject> ref(go);
  try {
    builder(*go);
  } catch (...) {
    Log::CurrentException("template " + name);
    if (ref) DestroyImmediate(go);
    return nullptr;
  }
  // The builder may have destroyed its own object; the Ref is then empty, while go would dangle.
  if (!ref) return nullptr;
  if (worldSpace) go->transform().SetPositionAndRotation(position, rotation);
  else go->transform().SetLocalPositionAndRotation(position, rotation);
  return go;
}


GameObject* FindObject(const std::string& name) {
  GameObject* found = nullptr;
  ForEachOpenScene([&](SceneData& d) {
    // Once found is set no further root is visited, so the first scene with a match wins.
    for (size_t i = 0; i < d.roots.size() && !found; ++i)
      d.roots[i]->VisitPreOrder(false, [&](GameObject& go) {
        if (go.name == name) {
          found = &go;
          return false;
        }
        return true;
      });
  });
  return found;
}

}  // namespace engine
