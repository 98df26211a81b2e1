// Moves its object under another element on its first frame and makes it fill that element,
// for panels built apart from the element they belong in.
#pragma once
#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace network {

class fillParent : public engine::Component {
 public:
  engine::Ref<engine::GameObject> parentToSet;  // scene data; nothing happens while empty

  void OnStart() override;
};

}  // namespace network
