/*
 * Lays out the root canvases and flattens their object trees into a list of draw items.
 * CollectDrawList first updates the canvases, then tints the controls, then walks the graphics,
 * because each item copies the rectangles and colours those two steps leave behind. The walk
 * carries group alpha, raycast blocking and the mask rectangle down from parent to child. The
 * Create functions build the objects that such a tree is made of.
 */
#include "engine/ui/Ui.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiParts.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {

// What an object inherits from those above it. The defaults are those of a canvas root: opaque,
// blocking and unclipped.
struct WalkState {
  float alpha = 1;
  bool blocks = true;
  std::optional<Rect> clip;
};

// Takes the state by value, so what an object's groups and mask change reaches its children but
// not its siblings. An object's own graphics are visited before its children, which puts the
// children later in the drawing order.
void WalkObject(GameObject& go, Canvas* canvas, WalkState state, const std::function<void(const UiVisit&)>& fn) {
  if (!go.activeInHierarchy()) return;
  const UiParts& parts = UiParts::Of(go);
  for (CanvasGroup* g : parts.groups) {
    if (!g->enabled()) continue;
    if (g->ignoreParentGroups) {
      // Replaces what came from above instead of multiplying: under a parent of 0.5, a group of
      // 0.5 gives 0.25, but one that ignores its parents gives 0.5.
      state.alpha = g->alpha;
      state.blocks = g->blocksRaycasts;
    } else {
      state.alpha *= g->alpha;
      state.blocks = state.blocks && g->blocksRaycasts;
    }
  }
  if (RectMask* mask = parts.mask; mask && mask->enabled()) {
    if (RectTransform* rt = parts.rect) {
      Rect r = rt->ScreenRect();
      // Nested masks narrow the clip to their common part. The mask is applied before the graphics
      // below are visited, so it also clips those on its own object.
      state.clip = state.clip ? state.clip->Intersect(r) : r;
    }
  }
  const std::vector<Graphic*> graphics = parts.graphics;  // the visit may look the object up again
  for (Graphic* g : graphics) {
    if (!g->enabled()) continue;
    fn(UiVisit{g, canvas, state.alpha, state.blocks, state.clip});
  }
  // Index loop: a visit may not change the tree, but stay safe if it does.
  const auto& children = go.transform().children();
  for (size_t i = 0; i < children.size(); ++i) WalkObject(children[i]->gameObject(), canvas, state, fn);
}

// Unlike WalkObject this does not check for active objects, so inactive branches are visited as
// well.
void WalkAll(GameObject& go, const std::function<void(GameObject&)>& fn) {
  fn(go);
  const auto& children = go.transform().children();
  for (size_t i = 0; i < children.size(); ++i) WalkAll(children[i]->gameObject(), fn);
}

UiAffine AffineOf(const Transform& t) {
  const Mat4& m = t.localToWorldMatrix();
  // Keeps the x and y axes and the translation of the matrix; depth is dropped, as the result is a
  // flat screen mapping.
  return {m(0, 0), m(1, 0), m(0, 1), m(1, 1), m(0, 3), m(1, 3)};
}

}  // namespace

void WalkUiGraphics(const std::function<void(const UiVisit&)>& fn) {
  for (Canvas* c : Canvas::RootCanvases()) WalkObject(*c->gameObject(), c, WalkState{}, fn);
}

void WalkUiObjects(const std::function<void(GameObject&)>& fn) {
  for (Canvas* c : Canvas::RootCanvases()) WalkAll(*c->gameObject(), fn);
}

// Inactive branches are left as they are: a branch is synced in the frame it becomes active,
// before anything draws or hit-tests it, and the package's canvas holds many closed pages.
static void SyncActiveRects(GameObject& go) {
  // The object's own flag is enough here: the walk comes down from the root and stops at the first
  // inactive object.
  if (!go.activeSelf()) return;
  // The parent is synced before its children.
  if (RectTransform* rt = UiParts::Of(go).rect) rt->Sync();
  const auto& children = go.transform().children();
  for (size_t i = 0; i < children.size(); ++i) SyncActiveRects(children[i]->gameObject());
}

// The order matters: the layout needs the canvas size that FitToScreen sets, and the rectangles
// are synced once the layout has placed them.
void Ui::UpdateCanvases() {
  for (Canvas* c : Canvas::RootCanvases()) {
    c->FitToScreen();
    LayoutRebuilder::ForceRebuildLayoutImmediate(c->rectTransform());
    SyncActiveRects(*c->gameObject());
  }
}

std::vector<UiDrawItem> Ui::CollectDrawList() {
  UpdateCanvases();
  WalkUiObjects([](GameObject& go) {
    // Has to finish before the graphics are walked, as drawnColor is read there; a control may
    // also tint a graphic on another object that comes earlier in the tree.
    for (Selectable* s : UiParts::Of(go).selectables) s->ApplyTint();
  });
  std::vector<UiDrawItem> items;
  int order = 0;
  WalkUiGraphics([&](const UiVisit& v) {
    Graphic& g = *v.graphic;
    Color color = g.drawnColor();
    // Skips what would be invisible. The group alpha stays in its own field of the item and is not
    // multiplied into the colour.
    if (v.alpha * color.a <= 0) return;
    UiDrawItem item;
    if (auto* image = dynamic_cast<Image*>(&g)) {
      if (image->spriteMissing()) return;
      item.kind = UiDrawKind::Image;
      item.sprite = image->sprite();
      item.imageType = image->type;
      item.fillMethod = image->fillMethod;
      item.fillOrigin = image->fillOrigin;
      item.fillClockwise = image->fillClockwise;
      item.fillAmount = image->fillAmount();
      item.preserveAspect = image->preserveAspect;
      item.uvOffset = image->materialOffset;
      item.uvScale = image->materialScale;
      if (image->type == ImageType::Filled && item.fillAmount <= 0) return;
    } else if (auto* text = dynamic_cast<Text*>(&g)) {
      if (text->text.empty()) return;
      item.kind = UiDrawKind::Text;
      item.text = text->text;
      item.fontSize = text->fontSize;
      item.font = text->font;
      item.fontStyle = text->fontStyle;
      item.alignment = text->alignment;
      item.wrap = text->wrap;
      item.lineSpacing = text->lineSpacing;
    } else {
      return;  // a graphic kind the renderer does not know
    }
    RectTransform& rt = g.rectTransform();
    item.graphic = &g;
    item.canvasSortingOrder = v.canvas->sortingOrder;
    item.localRect = rt.rect();
    item.toScreen = AffineOf(g.gameObject()->transform());
    item.screenRect = rt.ScreenRect();
    item.color = color;
    item.alpha = v.alpha;
    item.clip = v.clip;
    // Drops an item that lies wholly outside its masks, such as a list row scrolled out of view.
    if (item.clip && !item.clip->Overlaps(item.screenRect)) return;
    // Counted after the last skip, so the orders run from 0 without gaps and match the positions
    // in the list.
    item.order = order++;
    items.push_back(std::move(item));
  });
  return items;
}

GameObject* Ui::CreateElement(std::string name, Transform* parent) {
  GameObject* go = GameObject::Create(std::move(name), parent);
  RectTransform::Require(*go);
  return go;
}

GameObject* Ui::CreateAnchored(std::string name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* go = CreateElement(std::move(name), parent);
  auto& rect = RectTransform::Require(*go);
  // Both anchors sit at the same point, so the element does not stretch with its parent and the
  // size delta is its full size.
  rect.SetAnchors(anchor, anchor);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  return go;
}

GameObject* Ui::CreateStretched(std::string name, Transform* parent) {
  GameObject* go = CreateElement(std::move(name), parent);
  RectTransform::Require(*go).Stretch();
  return go;
}

Canvas* Ui::CreateCanvas(std::string name, int sortingOrder) {
  // Created without a parent, which makes the canvas a root.
  GameObject* go = GameObject::Create(std::move(name));
  RectTransform::Require(*go);
  Canvas* c = go->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  return c;
}

}  // namespace engine
