/*
 * Keeps the singletons' root object and a separate has-instance flag in the engine's run state.
 * Initialize sets both, but the flag does not follow the object: it stays true after the root is
 * destroyed, until SetHasInstance changes it.
 */
#include "core/QelvRootForSingletons.h"

#include "engine/GameObject.h"
#include "engine/RunState.h"

namespace core {

namespace {
struct RootState {
  engine::Ref<engine::GameObject> root;
  bool hasInstance = false;
};
RootState& S() { return engine::RunState<RootState>(); }
}  // namespace

engine::Transform* QelvRootForSingletons::Instance() {
  engine::GameObject* go = S().root.Get();
  return go ? &go->transform() : nullptr;
}

// Replaces only the reference; the flag is left as it was.
void QelvRootForSingletons::SetInstance(engine::Transform* root) {
  S().root = root ? engine::Ref<engine::GameObject>(&root->gameObject()) : engine::Ref<engine::GameObject>();
}

bool QelvRootForSingletons::HasInstance() { return S().hasInstance; }

void QelvRootForSingletons::SetHasInstance(bool value) { S().hasInstance = value; }

void QelvRootForSingletons::Initialize() {
  // Tests the object, not the flag, so a destroyed root is replaced by a new one.
  if (S().root) return;
  engine::GameObject* go = engine::GameObject::Create(kRootName);
  engine::KeepAcrossScenes(go);
  S().root = go;
  S().hasInstance = true;
}

}  // namespace core
