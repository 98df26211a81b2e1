/*
 * Computes layout from the top down. A rebuild visits a node, lets its fitter size it, lets its
 * group size and place the children, then descends, so a nested group divides the space its parent
 * has just given it. Size queries recurse on their own: a group's sizes are built from its
 * children's, down to texts and hints. Both passes do x before y, because a text's preferred
 * height is measured at the width it has by then.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiParts.h"

namespace engine {

namespace {

// An inactive object takes no slot and no spacing. A disabled LayoutElement has no say, so its
// ignoreLayout does not count.
bool Takes(const GameObject& go) {
  if (!go.activeInHierarchy()) return false;
  const LayoutElement* le = UiParts::Of(go).layoutElement;
  return !(le && le->enabled() && le->ignoreLayout);
}

std::vector<RectTransform*> LayoutChildren(const GameObject& parent, bool reverse) {
  std::vector<RectTransform*> out;
  for (Transform* t : parent.transform().children()) {
    GameObject& go = t->gameObject();
    if (!Takes(go)) continue;
    if (RectTransform* rt = UiParts::Of(go).rect) out.push_back(rt);
  }
  if (reverse) std::reverse(out.begin(), out.end());
  return out;
}

// A disabled group counts as no group, both when sizes are asked for and when children are placed.
LayoutGroup* GroupOf(const GameObject& go) {
  LayoutGroup* g = UiParts::Of(go).layoutGroup;
  return g && g->enabled() ? g : nullptr;
}

bool Controls(const LayoutGroup& g, int axis) { return axis == 0 ? g.childControlWidth : g.childControlHeight; }
bool Expands(const LayoutGroup& g, int axis) { return axis == 0 ? g.childForceExpandWidth : g.childForceExpandHeight; }
float PadStart(const LayoutGroup& g, int axis) { return axis == 0 ? g.padding.left : g.padding.top; }
float PadTotal(const LayoutGroup& g, int axis) {
  return axis == 0 ? g.padding.left + g.padding.right : g.padding.top + g.padding.bottom;
}
// Alignment as a fraction: 0 left or top, 1 right or bottom.
float AlignFraction(TextAnchor a, int axis) {
  // Reads the value as row times three plus column: 5 is column 2 and row 1, which gives 1 across
  // and 0.5 down.
  int i = static_cast<int>(a);
  return axis == 0 ? static_cast<float>(i % 3) * 0.5f : static_cast<float>(i / 3) * 0.5f;
}

// A child's sizes as its group sees them: its own hints when the group controls its size,
// else its current size.
LayoutSizes ChildSizes(const LayoutGroup& g, RectTransform& child, int axis) {
  LayoutSizes s;
  if (Controls(g, axis)) {
    s = LayoutRebuilder::SizesOf(child, axis);
  } else {
    float size = axis == 0 ? child.rect().width : child.rect().height;
    // A child the group may not resize has equal minimum and preferred sizes, so its slot never
    // shrinks below its current size; it can still grow through the flexible share.
    s = {size, size, 0};
    if (const LayoutElement* le = UiParts::Of(*child.gameObject()).layoutElement; le && le->enabled())
      if ((axis == 0 ? le->flexibleWidth : le->flexibleHeight) >= 0) s.flexible = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
  }
  // Forced expansion gives a weight of at least 1, so a child without a flexible hint still shares
  // the spare room, while a larger hint is kept.
  if (Expands(g, axis)) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

LayoutSizes GroupSizes(const LayoutGroup& g, int axis) {
  auto children = LayoutChildren(*g.gameObject(), false);
  // True when the axis is the one the children are lined up on. Along it sizes add up; across it
  // the largest child decides.
  const bool along = (axis == 1) == g.isVertical();
  LayoutSizes total;
  for (RectTransform* c : children) {
    LayoutSizes s = ChildSizes(g, *c, axis);
    if (along) {
      total.min += s.min;
      total.preferred += s.preferred;
      total.flexible += s.flexible;
    } else {
      total.min = std::max(total.min, s.min);
      total.preferred = std::max(total.preferred, s.preferred);
      total.flexible = std::max(total.flexible, s.flexible);
    }
  }
  if (along && children.size() > 1) {
    // Three children preferring 50 each with spacing 10 and padding 5 on both sides prefer 150 +
    // 20 + 10 = 180.
    float gaps = g.spacing * static_cast<float>(children.size() - 1);
    total.min += gaps;
    total.preferred += gaps;
  }
  total.min += PadTotal(g, axis);
  total.preferred += PadTotal(g, axis);
  return total;
}

// Moves a child to top-left anchors and sets its position, and its size if asked, on one axis. The
// start is measured from the parent's left or top edge. The other axis must keep its size and
// place, since the x and y passes each call this for the same child.
void PlaceChild(RectTransform& child, int axis, float start, float size, bool setSize) {
  const Vec2 pivot = child.pivot();
  Vec2 delta = child.sizeDelta();
  const Rect parent = child.parentRect() ? child.parentRect()->rect() : Rect{};
  // With both anchors at the top-left corner the size is the size delta.
  if (!(child.anchorMin() == Vec2{0, 1}) || !(child.anchorMax() == Vec2{0, 1})) {
    Rect now = child.rect();
    // Under other anchors the size delta is not the size, so both axes take the real size before
    // the anchors change.
    delta = now.size();
  }
  if (setSize) (axis == 0 ? delta.x : delta.y) = size;
  const float actual = axis == 0 ? delta.x : delta.y;
  Vec2 pos = child.anchoredPosition();
  if (!(child.anchorMin() == Vec2{0, 1}) || !(child.anchorMax() == Vec2{0, 1})) {
    // Re-express the other axis's position against the new anchors so it does not move.
    Vec2 oldRef{parent.x + parent.width * (child.anchorMin().x + (child.anchorMax().x - child.anchorMin().x) * pivot.x),
                parent.y + parent.height * (child.anchorMin().y + (child.anchorMax().y - child.anchorMin().y) * pivot.y)};
    Vec2 newRef{parent.x, parent.y + parent.height};
    pos = pos + oldRef - newRef;
  }
  // The anchored position locates the pivot, so its share of the size is added to the start. On y
  // the offset is negative because the anchor is the top edge and y points up: start 10, size 40
  // and pivot 0.5 give -30.
  if (axis == 0) pos.x = start + actual * pivot.x;
  else pos.y = -(start + actual * (1 - pivot.y));
  child.SetLayout({0, 1}, {0, 1}, delta, pos);
}

void ArrangeAxis(LayoutGroup& g, int axis) {
  RectTransform& self = RectTransform::Require(*g.gameObject());
  auto children = LayoutChildren(*g.gameObject(), g.reverseArrangement);
  // Also keeps the unsigned children.size() - 1 below from wrapping round.
  if (children.empty()) return;
  const float size = axis == 0 ? self.rect().width : self.rect().height;
  const float inner = size - PadTotal(g, axis);
  const bool along = (axis == 1) == g.isVertical();
  const bool control = Controls(g, axis);
  const float align = AlignFraction(g.childAlignment, axis);

  std::vector<LayoutSizes> sizes;
  // All sizes are read before the first child is placed, so the slots are shared out from one
  // consistent set.
  for (RectTransform* c : children) sizes.push_back(ChildSizes(g, *c, axis));

  if (!along) {
    for (size_t i = 0; i < children.size(); ++i) {
      const LayoutSizes& s = sizes[i];
      // A flexible child fills the inner size; another one stops at its preferred size. Neither
      // goes below its minimum, even if it then sticks out of the group.
      float slot = s.flexible > 0 ? std::max(inner, s.min) : std::clamp(inner, s.min, std::max(s.min, s.preferred));
      float actual = control ? slot : (axis == 0 ? children[i]->rect().width : children[i]->rect().height);
      // The space left over is split by the alignment: inner 100 and a child of 60, centred, start
      // 20 after the padding.
      PlaceChild(*children[i], axis, PadStart(g, axis) + (inner - actual) * align, slot, control);
    }
    return;
  }

  float gaps = g.spacing * static_cast<float>(children.size() - 1);
  float sumMin = gaps, sumPref = gaps, sumFlex = 0;
  for (const LayoutSizes& s : sizes) {
    sumMin += s.min;
    sumPref += s.preferred;
    sumFlex += s.flexible;
  }
  std::vector<float> slots(children.size());
  float used = 0;
  // With minimums 20 and 20, preferred sizes 60 and 100, no gaps and 100 to share, t is (100 - 40)
  // / (160 - 40) = 0.5 and the slots are 40 and 60. Below the summed minimums t stays 0 and the
  // children overflow.
  if (inner < sumPref) {
    // Not room for every preferred size: between the minimum and the preferred sizes.
    float t = sumPref > sumMin ? std::clamp((inner - sumMin) / (sumPref - sumMin), 0.0f, 1.0f) : 0.0f;
    for (size_t i = 0; i < sizes.size(); ++i) slots[i] = sizes[i].min + (sizes[i].preferred - sizes[i].min) * t;
  } else {
    // Spare room is shared by weight: 40 spare with weights 1 and 3 adds 10 and 30. With no
    // weights it stays spare and the alignment below uses it.
    float extra = inner - sumPref;
    for (size_t i = 0; i < sizes.size(); ++i)
      slots[i] = sizes[i].preferred + (sumFlex > 0 ? extra * sizes[i].flexible / sumFlex : 0);
  }
  for (float s : slots) used += s;
  used += gaps;
  // Flexible children have already used up the spare room, so they start right at the padding. The
  // max keeps overflowing children from starting before it.
  float pos = PadStart(g, axis) + (sumFlex > 0 ? 0 : std::max(0.0f, inner - used) * align);
  for (size_t i = 0; i < children.size(); ++i) {
    // A child that is not controlled keeps its size and is aligned inside its slot; the next
    // position advances by the slot, not by the child.
    float actual = control ? slots[i] : (axis == 0 ? children[i]->rect().width : children[i]->rect().height);
    PlaceChild(*children[i], axis, pos + (slots[i] - actual) * align, slots[i], control);
    pos += slots[i] + g.spacing;
  }
}

void FitSelf(ContentSizeFitter& f) {
  RectTransform& rt = RectTransform::Require(*f.gameObject());
  // Horizontal goes first, so that the vertical query sees the width just set.
  for (int axis = 0; axis < 2; ++axis) {
    auto mode = axis == 0 ? f.horizontalFit : f.verticalFit;
    if (mode == ContentSizeFitter::FitMode::Unconstrained) continue;
    LayoutSizes s = LayoutRebuilder::SizesOf(rt, axis);
    rt.SetSizeWithCurrentAnchors(axis == 0 ? RectAxis::Horizontal : RectAxis::Vertical,
                                 mode == ContentSizeFitter::FitMode::MinSize ? s.min : s.preferred);
  }
}

void RebuildNode(RectTransform& rt) {
  GameObject& go = *rt.gameObject();
  if (!go.activeInHierarchy()) return;
  // The fitter must run before the group, which divides this element's size among the children.
  if (auto* f = UiParts::Of(go).fitter; f && f->enabled()) FitSelf(*f);
  if (LayoutGroup* g = GroupOf(go)) g->SetChildren();
  const auto& children = go.transform().children();
  for (size_t i = 0; i < children.size(); ++i)
    if (RectTransform* c = UiParts::Of(children[i]->gameObject()).rect) RebuildNode(*c);
}

}  // namespace

// The order matters: controlled text heights on the y axis are measured at the widths set by the x
// axis.
void LayoutGroup::SetChildren() {
  ArrangeAxis(*this, 0);
  ArrangeAxis(*this, 1);
}

LayoutSizes LayoutRebuilder::SizesOf(RectTransform& rect, int axis) {
  GameObject& go = *rect.gameObject();
  LayoutSizes s;
  const UiParts& parts = UiParts::Of(go);
  // An enabled group takes precedence over a text on the same object; with neither, sizes start at
  // zero.
  if (LayoutGroup* g = GroupOf(go)) {
    s = GroupSizes(*g, axis);
  } else if (const Text* t = parts.text; t && t->enabled()) {
    Vec2 p = t->PreferredSize(axis == 1 ? rect.rect().width : 0);
    s.preferred = axis == 0 ? p.x : p.y;
  }
  // Hints replace the measured values one by one; a hint of 0 counts, a negative one leaves the
  // value alone.
  if (const LayoutElement* le = UiParts::Of(go).layoutElement; le && le->enabled()) {
    float mn = axis == 0 ? le->minWidth : le->minHeight;
    float pr = axis == 0 ? le->preferredWidth : le->preferredHeight;
    float fl = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
    if (mn >= 0) s.min = mn;
    if (pr >= 0) s.preferred = pr;
    if (fl >= 0) s.flexible = fl;
  }
  // A minimum hint of 80 over a text preferring 50 gives a preferred size of 80, so the range from
  // minimum to preferred is never reversed.
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

// Starts at the root given, so the groups above it do not run again.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) { RebuildNode(root); }

}  // namespace engine
