// Owns the persistent scene object "[QElv] Singletons" under which the core's singletons live,
// so that they survive every scene change.
#pragma once
#include "engine/Transform.h"

namespace core {

class QelvRootForSingletons {
 public:
  static inline const char* kRootName = "[QElv] Singletons";

  // The root's transform; null until Initialize, or once the root object is gone.
  static engine::Transform* Instance();
  static void SetInstance(engine::Transform* root);
  static bool HasInstance();
  static void SetHasInstance(bool value);
  // Creates the root when none is alive; a second call while it lives changes nothing.
  static void Initialize();
};

}  // namespace core
