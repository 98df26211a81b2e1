// Grows its UI object from nothing to the object's own scale whenever the object is enabled
// (or on demand), in unscaled time, easing out: each frame moves the scale from where it is
// towards its own by the fraction of the duration gone. When the growth ends the scale is
// exactly its own, and the clip, when set, plays on the object's audio source. Disabling puts
// the own scale back at once.
#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/tween/Tween.h"

namespace engine {
class AudioClip;
}

namespace network {

class ScaleInAnimation : public engine::Component {
 public:
  float duration = 0;  // seconds; scene data
  bool playsOnEnable = true;
  engine::Vec3 initialScale{1, 1, 1};  // taken at every enable
  bool startWithMinScale = false;
  std::shared_ptr<const engine::AudioClip> clip;

  // Starts the growth again, keeping the scale taken at the last enable.
  void Animate();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Finish();
  engine::Tween tween_;
};

}  // namespace network
