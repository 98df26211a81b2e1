// Makes its object a root of the scene that outlives every scene load, at its creation: the
// package's root carries it, so the scene that brought the root can unload under it.
#pragma once
#include "engine/Component.h"

namespace network {

class KeepAcrossScenes : public engine::Component {
 public:
  void OnCreate() override;
};

}  // namespace network
