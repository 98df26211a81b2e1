// Object templates registered by name: a builder that makes an object (with its children
// and components) under a parent at a pose. The component types a template puts on its
// root are declared at registration, so callers can check them before instantiating.
// The registry is the current run's: a fresh engine starts with no templates.
#pragma once
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

class Templates {
 public:
  using Builder = std::function<void(GameObject& root)>;

  template <typename... Components>
  static void Register(const std::string& name, Builder builder) {
    RegisterTypes(name, std::move(builder), {std::type_index(typeid(Components))...});
  }
  static void RegisterTypes(const std::string& name, Builder builder, std::vector<std::type_index> rootTypes);
  static bool Has(const std::string& name);
  // Whether the template's root carries a component of type T (or derived, as declared).
  template <typename T>
  static bool RootHas(const std::string& name) {
    return RootHasType(name, std::type_index(typeid(T)));
  }
  static bool RootHasType(const std::string& name, std::type_index type);
  // Makes a copy: a new object named after the template, built, then placed. Null when unknown.
  static GameObject* Instantiate(const std::string& name, Transform* parent = nullptr, Vec3 position = {},
                                 Quat rotation = Quat::Identity(), bool worldSpace = true);
};

}  // namespace engine
