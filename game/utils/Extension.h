// Chance draws and component copies onto new components.
#pragma once
#include "engine/GameObject.h"
#include "game/utils/ExtensionComponent.h"

namespace game::Extension {

// True when a random integer from 1 to options - 1 is below chance; false with fewer than
// two options, where no such integer exists (no draw is made then).
bool RandomBool(int chance, int options);

// Adds a new T to the object and copies source's registered members onto it. The new
// component stays on the object either way; null when source is not exactly a T.
template <typename T>
T* AddComponent(engine::GameObject& object, const engine::Component& source) {
  T* added = object.AddComponent<T>();
  return static_cast<T*>(ExtensionComponent::GetCopyOf(*added, source));
}

}  // namespace game::Extension
