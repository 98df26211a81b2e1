// The tweens of UI elements; each belongs to the component it animates.
#include <memory>

#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
// The component itself is both the plug's object and the tween's target, so Kill needs that
// component or its game object. The start is read by the plug's Capture, so a change made during a
// delay still counts.
template <typename T, typename V>
Tween Make(T& target, V to, float duration, std::function<V(T&)> get, std::function<void(T&, V)> set) {
  auto plug = std::make_unique<LerpPlug<T, V>>(&target, to, std::move(get), std::move(set));
  return Tween(TweenManager::Get().CreateTween(std::move(plug), duration, &target));
}
}  // namespace

// Only color.a is written, so red, green and blue can change meanwhile without being overwritten.
Tween Tweens::Fade(Image& image, float alpha, float duration) {
  return Make<Image, float>(
      image, alpha, duration, [](Image& i) { return i.color.a; }, [](Image& i, float a) { i.color.a = a; });
}

Tween Tweens::Fade(Text& text, float alpha, float duration) {
  return Make<Text, float>(
      text, alpha, duration, [](Text& t) { return t.color.a; }, [](Text& t, float a) { t.color.a = a; });
}

// Leaves interactable and blocksRaycasts as they are, unlike CanvasGroup::SetActive, which sets
// all three.
Tween Tweens::Fade(CanvasGroup& group, float alpha, float duration) {
  return Make<CanvasGroup, float>(
      group, alpha, duration, [](CanvasGroup& g) { return g.alpha; }, [](CanvasGroup& g, float a) { g.alpha = a; });
}

// Writes alpha as well, so it shares that channel with a Fade running on the same image.
Tween Tweens::Color(Image& image, engine::Color to, float duration) {
  return Make<Image, engine::Color>(
      image, to, duration, [](Image& i) { return i.color; }, [](Image& i, engine::Color c) { i.color = c; });
}

Tween Tweens::AnchorPos(RectTransform& rect, Vec2 to, float duration) {
  return Make<RectTransform, Vec2>(
      rect, to, duration, [](RectTransform& r) { return r.anchoredPosition(); },
      [](RectTransform& r, Vec2 p) { r.SetAnchoredPosition(p); });
}

}  // namespace engine
