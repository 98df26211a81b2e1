// On its first frame, places a copy of the "loaded" window template in the active scene.
#pragma once
#include <string>

#include "engine/Component.h"

namespace core {

class QelvSplashScreenController : public engine::Component {
 public:
  std::string _windowLoadedTemplate;  // an object template by name; empty: none

  void OnStart() override;
};

}  // namespace core
