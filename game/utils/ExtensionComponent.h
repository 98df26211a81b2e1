// Copying one component's state onto another of the same type. C++ has no run-time
// reflection, so each component type that wants copies names its members once in
// ComponentFields: properties (a getter and a setter, copied first, a failing one skipped)
// and fields (copied after them), each in the order registered.
#pragma once
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Component.h"

namespace game {

class ComponentFields {
 public:
  enum class Kind { Property, Field };
  using Copier = std::function<void(engine::Component& target, const engine::Component& source)>;
  struct Member {
    std::string name;
    Kind kind;
    Copier copy;
  };

  template <typename T, typename V>
  static void Field(std::string name, V T::*member) {
    Add(typeid(T), Member{std::move(name), Kind::Field,
                          [member](engine::Component& target, const engine::Component& source) {
                            static_cast<T&>(target).*member = static_cast<const T&>(source).*member;
                          }});
  }
  // get(const T&) -> V and set(T&, V): a property may refuse a value by throwing.
  template <typename T, typename Get, typename Set>
  static void Property(std::string name, Get get, Set set) {
    Add(typeid(T), Member{std::move(name), Kind::Property,
                          [get, set](engine::Component& target, const engine::Component& source) {
                            set(static_cast<T&>(target), get(static_cast<const T&>(source)));
                          }});
  }
  // The members registered for exactly this type (none for an unregistered one).
  static std::vector<Member> MembersOf(std::type_index type);
  static void Clear();

 private:
  static void Add(std::type_index type, Member member);
};

namespace ExtensionComponent {

// When target and source have the same run-time type: copies every registered property (a
// property whose copy fails is skipped), then every registered field, and returns target.
// With different types copies nothing and returns null.
engine::Component* GetCopyOf(engine::Component& target, const engine::Component& source);

template <typename T>
T* GetCopyOf(T& target, const engine::Component& source) {
  return static_cast<T*>(GetCopyOf(static_cast<engine::Component&>(target), source));
}

}  // namespace ExtensionComponent

}  // namespace game
