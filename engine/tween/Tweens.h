// Making tweens. Transform tweens belong to the transform's game object (Kill(object) stops
// them, and they die with it); "To" values are read when the tween starts, after its delay.
// Every tween has out-quad easing unless set otherwise.
#pragma once
#include <functional>

#include "engine/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class Object;
class Transform;
class Image;
class Text;
class CanvasGroup;
class RectTransform;

class Tweens {
 public:
  static Tween Move(Transform& t, Vec3 to, float duration);       // world position
  static Tween LocalMove(Transform& t, Vec3 to, float duration);
  static Tween Scale(Transform& t, Vec3 to, float duration);      // local scale
  static Tween Scale(Transform& t, float to, float duration) { return Scale(t, Vec3{to, to, to}, duration); }
  static Tween LocalRotate(Transform& t, Vec3 eulerDegrees, float duration);
  // Swings the local scale around its start by punch and back to the start: vibrato swings,
  // each smaller than the last; elasticity (0..1) is how far a swing goes past the start the
  // other way.
  static Tween PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);

  // Fades (the colour's alpha) and colours of UI elements, and the anchored position.
  static Tween Fade(Image& image, float alpha, float duration);
  static Tween Fade(Text& text, float alpha, float duration);
  static Tween Fade(CanvasGroup& group, float alpha, float duration);
  static Tween Color(Image& image, engine::Color to, float duration);
  static Tween AnchorPos(RectTransform& rect, Vec2 to, float duration);

  // A float from a fixed start, reported to onValue on every update.
  static Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
  // Any value through a getter (read at the start) and a setter.
  static Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
  static Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration);
  static Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration);

  static Sequence NewSequence();

  // Kills the tweens of an object (for a game object, of its components too); returns how many.
  static int Kill(const Object* target, bool complete = false);
  static int Kill(Transform& t, bool complete = false);
  static void KillAll();
  static int Count(const Object* target);
  static bool IsTweening(const Object* target) { return Count(target) > 0; }
  static int ActiveCount();  // top-level tweens and sequences alive
};

// The shape of a punch at progress t in 0..1: 0 at both ends, +1 at the first peak.
float PunchShape(float t, int vibrato, float elasticity);

}  // namespace engine
