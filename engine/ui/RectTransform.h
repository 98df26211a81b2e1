// The rectangle of a UI element, kept beside its Transform. Anchors are fractions of the
// parent's rectangle; the anchored position is the pivot's offset from the anchors' reference
// point; the size is the anchors' span of the parent plus the size delta. The Transform holds
// the result as the local position, so moving the Transform moves the anchored position and a
// resized parent moves its children. Under an overlay canvas, world space is screen pixels.
#pragma once
#include <array>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Rect.h"

namespace engine {

enum class RectAxis { Horizontal, Vertical };

class RectTransform : public Component {
 public:
  RectTransform();
  ~RectTransform() override;
  // The RectTransform of an object, added when it has none.
  static RectTransform& Require(GameObject& go);
  static RectTransform* Of(const GameObject* go);

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 anchoredPosition() const;
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetSizeDelta(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  // Stretches over the whole parent (anchors 0..1, no size delta, centred).
  void Stretch();
  // Sets the size along an axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  // Anchors, size delta and anchored position at once (what a layout does to its children).
  void SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 sizeDelta, Vec2 anchoredPosition);

  // The rectangle in local space (around the pivot) and its size.
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // World corners: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> GetWorldCorners() const;
  // Axis-aligned bounds of the world corners: screen pixels under an overlay canvas.
  Rect ScreenRect() const;
  Vec2 ScreenCenter() const { return ScreenRect().center(); }
  // Whether a screen point falls inside the (possibly rotated or scaled) rectangle.
  bool ContainsScreenPoint(Vec2 screen) const;
  Vec2 ScreenToLocal(Vec2 screen) const;

  RectTransform* parentRect() const;
  // Brings the Transform and the anchored position into agreement (parents first).
  void Sync() const;

 private:
  Rect ParentRect() const;
  Vec2 AnchorReference(const Rect& parent) const;
  void Write() const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  mutable Vec2 anchoredPosition_{};
  mutable Vec3 writtenLocal_{};
  mutable bool written_ = false;
  // Sizes depend only on the anchors, pivots and size deltas up the chain; any change of one
  // anywhere moves the shared version on and the cached rectangles are computed again.
  mutable Rect cachedRect_{};
  mutable std::uint64_t cachedVersion_ = 0;
  mutable const RectTransform* cachedParent_ = nullptr;
  static void SizesChanged();
  // The parent's RectTransform, kept while the parent and the set of RectTransforms stay.
  mutable const Transform* parentTransform_ = nullptr;
  mutable RectTransform* parentRect_ = nullptr;
  mutable std::uint64_t parentStamp_ = 0;
};

}  // namespace engine
