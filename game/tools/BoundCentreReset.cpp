/*
 * Moves the direct children once, in OnCreate; deeper descendants are not examined. Bounds from
 * (0,0,0) to (2,4,2) put a child at (1,2,1).
 */
#include "game/tools/BoundCentreReset.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace game {

void BoundCentreReset::OnCreate() {
  const std::vector<engine::Transform*> children = transform().children();
  for (engine::Transform* child : children) {
    auto* renderer = child->gameObject().GetComponent<engine::render::MeshRenderer>();
    if (!renderer || !renderer->mesh()) continue;
    const auto& mesh = *renderer->mesh();
    child->SetPosition((mesh.BoundsMin() + mesh.BoundsMax()) * 0.5f);
  }
}

}  // namespace game
