#include "network/screens/fillParent.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace network {

void fillParent::OnStart() {
  engine::GameObject* parent = parentToSet.Get();
  if (!parent) return;
  engine::Transform& self = gameObject()->transform();
  self.SetParent(&parent->transform());
  auto& rect = engine::RectTransform::Require(*gameObject());
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetSizeDelta({0, 0});
  // Last, so that the new anchors place it on the parent's own position.
  self.SetPositionAndRotation(parent->transform().position(), parent->transform().rotation());
}

}  // namespace network
