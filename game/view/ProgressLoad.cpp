/*
 * Keeps no progress of its own: each update reads the image's fill amount back and adds to it.
 */
#include "game/view/ProgressLoad.h"

#include "engine/Time.h"

namespace game {

void ProgressLoad::OnStart() {
  if (engine::Image* image = _progress.Get()) image->SetFillAmount(0);
}

void ProgressLoad::OnUpdate() {
  if (engine::Image* image = _progress.Get())
    image->SetFillAmount(image->fillAmount() + engine::Time::smoothDeltaTime() * _speedLoad);
}

}  // namespace game
