/*
 * Builds tweens for transforms, scale punches and plain values, each as a plug handed to
 * TweenManager with a duration. The plug reads its start in Capture and writes in Apply, so
 * nothing is read while the tween is being made. Transform tweens pass the game object as their
 * target, the key that Kill and Count look up; value tweens pass null instead. Making a tween goes
 * through TweenManager::Get, while killing and counting use Find and take a null manager to mean
 * no tweens.
 */
#include "engine/tween/Tweens.h"

#include <cmath>
#include <memory>

#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

template <typename V>
Tween MakeTransformTween(Transform& t, V to, float duration, std::function<V(GameObject&)> get,
                         std::function<void(GameObject&, V)> set) {
  // The plug holds the game object, not the Transform, so get and set reach the transform through
  // the object on each call.
  GameObject* go = &t.gameObject();
  auto plug = std::make_unique<LerpPlug<GameObject, V>>(go, to, std::move(get), std::move(set));
  return Tween(TweenManager::Get().CreateTween(std::move(plug), duration, go));
}

// Adds punch times PunchShape to the scale captured at the start. The shape is 0 at both ends, so
// the last Apply at progress 1 puts the captured scale back.
class PunchPlug final : public ITweenPlug {
 public:
  PunchPlug(GameObject* go, Vec3 punch, int vibrato, float elasticity)
      : go_(go), punch_(punch), vibrato_(vibrato), elasticity_(elasticity) {}
  bool Alive() const override { return go_.Alive(); }
  void Capture() override {
    if (GameObject* g = go_.Get()) start_ = g->transform().localScale();
  }
  void Apply(float eased) override {
    if (GameObject* g = go_.Get()) g->transform().SetLocalScale(start_ + punch_ * PunchShape(eased, vibrato_, elasticity_));
  }

 private:
  Ref<GameObject> go_;
  Vec3 punch_;
  Vec3 start_{1, 1, 1};
  int vibrato_;
  float elasticity_;
};

template <typename V>
Tween MakeValueTween(std::function<V()> get, std::function<void(V)> set, V to, float duration) {
  auto plug = std::make_unique<ValuePlug<V>>(std::move(get), std::move(set), to);
  return Tween(TweenManager::Get().CreateTween(std::move(plug), duration, nullptr));
}

}  // namespace

float PunchShape(float t, int vibrato, float elasticity) {
  // Also covers easings that leave 0..1: the scale then rests at its start.
  if (t <= 0 || t >= 1) return 0;
  // The count is odd, so the last swing goes the same way as the first: vibrato 10 gives 19 half
  // waves. A vibrato of 0 or less still gives one.
  const int halfWaves = std::max(1, 2 * vibrato - 1);
  const float x = t * static_cast<float>(halfWaves);
  // The index of the current half wave; the min keeps it in range should the product round up to
  // halfWaves.
  const int k = std::min(halfWaves - 1, static_cast<int>(x));
  float s = std::sin(kPi * x) * (1.0f - static_cast<float>(k) / static_cast<float>(halfWaves));
  // Odd half waves are the ones below zero. With vibrato 2, elasticity 0.5 and t 0.5, x is 1.5 and
  // k is 1, so -1 * 2/3 * 0.5 gives about -0.33.
  if (k % 2 == 1) s *= math::Clamp01(elasticity);
  return s;
}

Tween Tweens::Move(Transform& t, Vec3 to, float duration) {
  return MakeTransformTween<Vec3>(
      t, to, duration, [](GameObject& g) { return g.transform().position(); },
      [](GameObject& g, Vec3 v) { g.transform().SetPosition(v); });
}

Tween Tweens::LocalMove(Transform& t, Vec3 to, float duration) {
  return MakeTransformTween<Vec3>(
      t, to, duration, [](GameObject& g) { return g.transform().localPosition(); },
      [](GameObject& g, Vec3 v) { g.transform().SetLocalPosition(v); });
}

Tween Tweens::Scale(Transform& t, Vec3 to, float duration) {
  return MakeTransformTween<Vec3>(
      t, to, duration, [](GameObject& g) { return g.transform().localScale(); },
      [](GameObject& g, Vec3 v) { g.transform().SetLocalScale(v); });
}

// Lerps each angle as a plain number, not along the shortest arc: a start read as 350 with an end
// of 10 turns back through 180.
Tween Tweens::LocalRotate(Transform& t, Vec3 eulerDegrees, float duration) {
  return MakeTransformTween<Vec3>(
      t, eulerDegrees, duration, [](GameObject& g) { return g.transform().localEulerAngles(); },
      [](GameObject& g, Vec3 v) { g.transform().SetLocalEulerAngles(v); });
}

Tween Tweens::PunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  GameObject* go = &t.gameObject();
  auto plug = std::make_unique<PunchPlug>(go, punch, vibrato, elasticity);
  return Tween(TweenManager::Get().CreateTween(std::move(plug), duration, go));
}

Tween Tweens::Float(float from, float to, float duration, std::function<void(float)> onValue) {
  // With a null getter, Capture leaves start_ alone, so the value from SetStart survives until the
  // first Apply.
  auto plug = std::make_unique<ValuePlug<float>>(nullptr, std::move(onValue), to);
  plug->SetStart(from);
  return Tween(TweenManager::Get().CreateTween(std::move(plug), duration, nullptr));
}

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  return MakeValueTween<float>(std::move(get), std::move(set), to, duration);
}

Tween Tweens::To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration) {
  return MakeValueTween<Vec2>(std::move(get), std::move(set), to, duration);
}

Tween Tweens::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration) {
  return MakeValueTween<Vec3>(std::move(get), std::move(set), to, duration);
}

Sequence Tweens::NewSequence() { return Sequence(TweenManager::Get().CreateSequence()); }

int Tweens::Kill(const Object* target, bool complete) {
  TweenManager* m = TweenManager::Find();
  return m ? m->KillTarget(target, complete) : 0;
}

// Transform tweens are registered under the game object, so the lookup must use it too.
int Tweens::Kill(Transform& t, bool complete) { return Kill(&t.gameObject(), complete); }

void Tweens::KillAll() {
  if (TweenManager* m = TweenManager::Find()) m->KillAll();
}

int Tweens::Count(const Object* target) {
  TweenManager* m = TweenManager::Find();
  return m ? m->CountTarget(target) : 0;
}

int Tweens::ActiveCount() {
  TweenManager* m = TweenManager::Find();
  return m ? m->ActiveCount() : 0;
}

}  // namespace engine
