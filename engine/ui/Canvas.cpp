/*
 * Keeps the list of enabled canvases and fits root canvases to the viewport. OnEnable stamps each
 * canvas from a growing counter, and RootCanvases uses that stamp to order canvases with equal
 * sortingOrder. FitToScreen scales the canvas by scaleFactor and sizes it by the inverse, so that
 * it covers the screen.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/RunState.h"
#include "engine/camera/Viewport.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
struct CanvasRun {
  std::vector<Canvas*> enabled;
  std::uint64_t enableCounter = 0;
};
std::vector<Canvas*>& Enabled() { return RunState<CanvasRun>().enabled; }
}  // namespace

void Canvas::OnCreate() { RectTransform::Require(*gameObject()); }

void Canvas::OnEnable() {
  // Enabling again takes a new, higher number, which moves the canvas above its equals.
  enableOrder_ = ++RunState<CanvasRun>().enableCounter;
  Enabled().push_back(this);
  FitToScreen();
  EventSystem::Get();  // a canvas takes pointers from the first frame on
}

void Canvas::OnDisable() {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

RectTransform& Canvas::rectTransform() { return RectTransform::Require(*gameObject()); }

bool Canvas::isRootCanvas() const {
  Transform* p = gameObject()->transform().parent();
  // The search starts at the parent so that this canvas does not find itself.
  return !p || !p->gameObject().GetComponentInParent<Canvas>();
}

float Canvas::scaleFactor() const {
  if (!scaleWithScreenSize || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  Vec2 s = Viewport::Size();
  float m = math::Clamp01(matchWidthOrHeight);
  // Mixing logarithms balances ratios: twice the reference width at the same height, matched at
  // 0.5, gives 2^0.5, about 1.41, not 1.5.
  float logW = std::log2(s.x / referenceResolution.x);
  float logH = std::log2(s.y / referenceResolution.y);
  return std::exp2(logW + (logH - logW) * m);
}

void Canvas::FitToScreen() {
  if (!isRootCanvas()) return;
  Vec2 screen = Viewport::Size();
  float k = scaleFactor();
  Transform& t = gameObject()->transform();
  Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3::One();
  auto safe = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
  // Divides out the parent's scale so the world scale comes to k; a parent scale near zero would
  // blow up the division, so k is used as it is.
  Vec3 wantScale{safe(k, parentScale.x), safe(k, parentScale.y), safe(1, parentScale.z)};
  if (!(t.localScale() == wantScale)) t.SetLocalScale(wantScale);
  if (!(t.rotation() == Quat::Identity())) t.SetRotation(Quat::Identity());
  Vec3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
  if (!(t.position() == centre)) t.SetPosition(centre);
  RectTransform& rt = rectTransform();
  if (!(rt.pivot() == Vec2{0.5f, 0.5f})) rt.SetPivot({0.5f, 0.5f});
  // In canvas units: a 2160 x 3840 screen at k = 2 gives 1080 x 1920.
  Vec2 size{screen.x / k, screen.y / k};
  if (!(rt.sizeDelta() == size)) rt.SetSizeDelta(size);
  rt.Sync();
}

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : Enabled())
    if (c->isRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->enableOrder_ < b->enableOrder_;
  });
  return out;
}

}  // namespace engine
