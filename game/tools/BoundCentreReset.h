// A level-editing tool: at creation, moves each direct child of its object to the centre of
// the bounds of the mesh drawn on that child (the mesh's own bounds centre, applied as the
// child's world position). Children without a mesh stay where they are.
#pragma once
#include "engine/Component.h"

namespace game {

class BoundCentreReset : public engine::Component {
 public:
  void OnCreate() override;
};

}  // namespace game
