/*
 * Sets a bar's fill and spins a loading image around z.
 */
#include "game/screens/ProgressBar.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"

namespace game {

void ProgressBar::ChangeValue(float value) {
  if (engine::Image* line = _progressLine.Get()) line->SetFillAmount(value);
}

void Loading::OnStart() { up = true; }

void Loading::OnUpdate() {
  engine::Transform& t = transform();
  engine::Vec3 e = t.localEulerAngles();
  // At 200 degrees per second, a 0.02 s frame adds 4 degrees.
  t.SetLocalEulerAngles({e.x, e.y, e.z + rotateSpeed * engine::Time::deltaTime()});
}

}  // namespace game
