/*
 * Keeps a rectangle's anchored position and its Transform's local position in step, and caches
 * sizes. Sync accepts moves made on the Transform; Write pushes the anchored position out over
 * them. Setters that change anchors, pivot or size therefore Sync first, change the fields, move
 * the sizes version on, then Write. Two global counters invalidate the caches: one for sizes, one
 * for the set of RectTransforms.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/UiParts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {
// Starts above the 0 of a new object's cachedVersion_, so the first rect() call computes.
std::uint64_t gSizesVersion = 1;
}  // namespace

void RectTransform::SizesChanged() { ++gSizesVersion; }

namespace {
std::uint64_t gRectStamp = 1;  // moves on whenever a RectTransform comes or goes
}  // namespace

RectTransform::RectTransform() {
  ++gRectStamp;
  SizesChanged();
}

RectTransform::~RectTransform() {
  ++gRectStamp;
  SizesChanged();
}

RectTransform& RectTransform::Require(GameObject& go) {
  if (auto* rt = UiParts::Of(go).rect) return *rt;
  return *go.AddComponent<RectTransform>();
}

RectTransform* RectTransform::Of(const GameObject* go) { return go ? UiParts::Of(*go).rect : nullptr; }

RectTransform* RectTransform::parentRect() const {
  const Transform* p = gameObject()->transform().parent();
  // Comparing the parent alone is not enough: the same parent may have gained or lost its
  // RectTransform, which the stamp shows.
  if (p != parentTransform_ || parentStamp_ != gRectStamp) {
    parentTransform_ = p;
    parentStamp_ = gRectStamp;
    parentRect_ = p ? UiParts::Of(p->gameObject()).rect : nullptr;
  }
  return parentRect_;
}

Rect RectTransform::ParentRect() const {
  RectTransform* p = parentRect();
  return p ? p->rect() : Rect{};
}

// The point between the anchors at the pivot's fraction, in the parent's local space. Anchors 0
// and 1 with pivot 0.25 in a parent from -100 to 100 give -50.
Vec2 RectTransform::AnchorReference(const Rect& parent) const {
  Vec2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x, anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  return {parent.x + parent.width * a.x, parent.y + parent.height * a.y};
}

void RectTransform::Sync() const {
  Transform& t = gameObject()->transform();
  Rect parent = ParentRect();  // syncs the parents first
  Vec3 lp = t.localPosition();
  Vec2 ref = AnchorReference(parent);
  // A Transform moved by someone else (a tween, a reparent) carries the anchored position.
  if (!written_ || !(lp == writtenLocal_)) anchoredPosition_ = Vec2{lp.x, lp.y} - ref;
  // If the Transform was not touched, the anchored position stands and the local position follows
  // a parent that changed size.
  Vec2 want = ref + anchoredPosition_;
  if (want.x != lp.x || want.y != lp.y) t.SetLocalPosition({want.x, want.y, lp.z});
  // Read back from the Transform, so the next exact comparison is with what it really holds.
  writtenLocal_ = t.localPosition();
  written_ = true;
}

// Unlike Sync, this does not look for an outside move; it overwrites one that has not been synced.
void RectTransform::Write() const {
  Transform& t = gameObject()->transform();
  Vec2 want = AnchorReference(ParentRect()) + anchoredPosition_;
  Vec3 lp = t.localPosition();
  if (want.x != lp.x || want.y != lp.y) t.SetLocalPosition({want.x, want.y, lp.z});
  writtenLocal_ = t.localPosition();
  written_ = true;
}

Vec2 RectTransform::anchoredPosition() const {
  Sync();
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
  anchoredPosition_ = v;
  Write();
}

void RectTransform::SetAnchorMin(Vec2 v) {
  // An outside move must be turned into an anchored position against the old anchors, before they
  // change.
  Sync();
  anchorMin_ = v;
  SizesChanged();
  Write();
}

void RectTransform::SetAnchorMax(Vec2 v) {
  Sync();
  anchorMax_ = v;
  SizesChanged();
  Write();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  Sync();
  anchorMin_ = min;
  anchorMax_ = max;
  SizesChanged();
  Write();
}

void RectTransform::SetPivot(Vec2 v) {
  Sync();
  pivot_ = v;
  SizesChanged();
  Write();
}

void RectTransform::SetSizeDelta(Vec2 v) {
  Sync();
  sizeDelta_ = v;
  SizesChanged();
  Write();  // children follow when they next sync
}

void RectTransform::Stretch() {
  Sync();
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  sizeDelta_ = {0, 0};
  anchoredPosition_ = {0, 0};
  SizesChanged();
  Write();
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  Rect parent = ParentRect();
  Vec2 d = sizeDelta_;
  // Solves size = span + delta for the delta: parent width 400, anchors 0 to 0.5 and a wanted size
  // of 250 give 50.
  if (axis == RectAxis::Horizontal) d.x = size - parent.width * (anchorMax_.x - anchorMin_.x);
  else d.y = size - parent.height * (anchorMax_.y - anchorMin_.y);
  SetSizeDelta(d);
}

void RectTransform::SetLayout(Vec2 min, Vec2 max, Vec2 size, Vec2 position) {
  Sync();
  // Layouts repeat this call with the same values, and moving the version on would make every
  // cached rectangle recompute. The position is left out because sizes do not depend on it.
  if (!(min == anchorMin_) || !(max == anchorMax_) || !(size == sizeDelta_)) {
    anchorMin_ = min;
    anchorMax_ = max;
    sizeDelta_ = size;
    SizesChanged();
  }
  anchoredPosition_ = position;
  Write();
}

Rect RectTransform::rect() const {
  RectTransform* p = parentRect();  // a new parent means a new size
  // The version is shared, so a change in an ancestor also makes this cache stale.
  if (cachedVersion_ == gSizesVersion && cachedParent_ == p) return cachedRect_;
  Rect parent = p ? p->rect() : Rect{};
  Vec2 s{parent.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
         parent.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  // The pivot is the local origin: a size of 100 by 40 with a centred pivot gives -50, -20, 100,
  // 40.
  cachedRect_ = {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
  cachedVersion_ = gSizesVersion;
  cachedParent_ = p;
  return cachedRect_;
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  Sync();
  Rect r = rect();
  const Transform& t = gameObject()->transform();
  return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.yMax(), 0}),
          t.TransformPoint({r.xMax(), r.yMax(), 0}), t.TransformPoint({r.xMax(), r.y, 0})};
}

// For a rotated element this is larger than the element itself: a square of side 100 turned by 45
// degrees gives about 141 each way.
Rect RectTransform::ScreenRect() const {
  auto c = GetWorldCorners();
  Vec2 lo{c[0].x, c[0].y}, hi = lo;
  for (const Vec3& p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return Rect::MinMax(lo, hi);
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const {
  Sync();
  Vec3 local = gameObject()->transform().InverseTransformPoint({screen.x, screen.y, 0});
  return {local.x, local.y};
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Sync();
  // Screen-space UI lies in the z = 0 plane: invert the 2D part of the world matrix only.
  const Mat4& m = gameObject()->transform().localToWorldMatrix();
  const float a = m(0, 0), b = m(1, 0), c = m(0, 1), d = m(1, 1);
  const float det = a * d - b * c;
  // Also prevents the division by zero below.
  if (std::fabs(det) < 1e-12f) return false;  // scaled to nothing
  const float px = screen.x - m(0, 3), py = screen.y - m(1, 3);
  // The inverse of the 2 by 2 part applied to the offset from the pivot: at scale 2 the
  // determinant is 4, and an offset of 100 becomes 2 * 100 / 4 = 50.
  const Vec2 local{(d * px - c * py) / det, (a * py - b * px) / det};
  return rect().Contains(local);
}

}  // namespace engine
