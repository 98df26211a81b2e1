/*
 * Finds objects under the root canvases and turns them into flat records, printed text or queued
 * taps. Both lookups hand each subtree to FindAnywhere, which searches depth first. Inspect and
 * CenterOf run Ui::UpdateCanvases before they read rectangles, Dump prints what Inspect returns,
 * and a click goes through CenterOf to the input queue. Nothing is kept between calls.
 */
#include "engine/ui/UiTree.h"

#include <cstdio>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

namespace engine {

namespace {
// The first match in hierarchy order wins, parents before children. A match on the first name
// alone does not end the search: for "Lobby/Start", a Lobby without a Start is passed over, and
// its children and later siblings are still tried.
GameObject* FindAnywhere(GameObject& go, std::string_view first, std::string_view rest) {
  if (go.name == first) {
    if (rest.empty()) return &go;
    if (Transform* t = go.transform().Find(rest)) return &t->gameObject();
  }
  for (Transform* c : go.transform().children())
    if (GameObject* found = FindAnywhere(c->gameObject(), first, rest)) return found;
  return nullptr;
}

// Multiplies the alphas of the enabled groups from the object up to the top. With 0.5 on the
// object and 0.5 on its parent the result is 0.25, or 0.5 if the object's own group ignores its
// parents.
float GroupAlpha(const GameObject& go) {
  float alpha = 1;
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      alpha *= g->alpha;
      stop = stop || g->ignoreParentGroups;
    }
    // Tested only after the inner loop, so all groups on the same object count even when one of
    // them cuts off the parents.
    if (stop) break;
  }
  return alpha;
}

// Appends the object before its children, so the flat list reads as a tree when indented by depth.
// Inactive objects are listed too.
void Collect(GameObject& go, int depth, std::vector<UiNodeInfo>& out) {
  UiNodeInfo info;
  info.name = go.name;
  info.path = UiTree::PathOf(go);
  info.depth = depth;
  info.activeSelf = go.activeSelf();
  info.activeInHierarchy = go.activeInHierarchy();
  if (RectTransform* rt = go.GetComponent<RectTransform>()) info.screenRect = rt->ScreenRect();
  info.alpha = GroupAlpha(go);
  for (const auto& c : go.components()) {
    Component* comp = c.get();
    if (auto* image = dynamic_cast<Image*>(comp)) {
      info.kinds.push_back("Image");
      info.fillAmount = image->fillAmount();
      info.alpha *= image->color.a;
      info.raycastTarget = info.raycastTarget || image->raycastTarget;
    } else if (auto* text = dynamic_cast<Text*>(comp)) {
      info.kinds.push_back("Text");
      // The first non-empty Text is kept, while an input field further down the component list
      // replaces it, as that branch assigns without this check.
      if (info.text.empty()) info.text = text->text;
      info.raycastTarget = info.raycastTarget || text->raycastTarget;
    } else if (auto* field = dynamic_cast<InputField*>(comp)) {
      info.kinds.push_back("InputField");
      info.text = field->displayedText();
    } else if (dynamic_cast<Button*>(comp)) {
      info.kinds.push_back("Button");
    } else if (dynamic_cast<Toggle*>(comp)) {
      info.kinds.push_back("Toggle");
    } else if (dynamic_cast<Slider*>(comp)) {
      info.kinds.push_back("Slider");
    } else if (dynamic_cast<Canvas*>(comp)) {
      info.kinds.push_back("Canvas");
    } else if (dynamic_cast<CanvasGroup*>(comp)) {
      info.kinds.push_back("CanvasGroup");
    } else if (dynamic_cast<LayoutGroup*>(comp)) {
      info.kinds.push_back("LayoutGroup");
    }
    // Stands outside the chain above, so a component that already gave its kind can also report
    // whether it is interactable. With several selectables the last one decides.
    if (auto* s = dynamic_cast<Selectable*>(comp)) info.interactable = s->IsInteractable();
  }
  out.push_back(std::move(info));
  for (Transform* c : go.transform().children()) Collect(c->gameObject(), depth + 1, out);
}
}  // namespace

// Splits at the first slash only: "Lobby/Start/Icon" becomes "Lobby" to search for and
// "Start/Icon" to resolve below it. Without a slash the whole path is the first name.
GameObject* UiTree::Find(std::string_view path) {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (Canvas* c : Canvas::RootCanvases())
    if (GameObject* found = FindAnywhere(*c->gameObject(), first, rest)) return found;
  return nullptr;
}

// The path is tried relative to the object first, and only then is its first name searched for at
// any depth below. The object's own name is not matched by that search, which starts at the
// children.
GameObject* UiTree::Find(GameObject& from, std::string_view path) {
  if (Transform* t = from.transform().Find(path)) return &t->gameObject();
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (Transform* c : from.transform().children())
    if (GameObject* found = FindAnywhere(c->gameObject(), first, rest)) return found;
  return nullptr;
}

std::string UiTree::PathOf(const GameObject& go) {
  std::string path = go.name;
  // Builds the path from the end by putting each parent's name in front. It stops after adding a
  // root canvas, so objects above that canvas stay out of the path; with no such canvas it runs to
  // the top.
  for (const Transform* t = go.transform().parent(); t; t = t->parent()) {
    path = t->gameObject().name + "/" + path;
    if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->isRootCanvas()) break;
  }
  return path;
}

std::vector<UiNodeInfo> UiTree::Inspect(GameObject& root) {
  Ui::UpdateCanvases();
  std::vector<UiNodeInfo> out;
  Collect(root, 0, out);
  return out;
}

std::string UiTree::Dump(GameObject& root) {
  std::ostringstream s;
  for (const UiNodeInfo& n : Inspect(root)) {
    s << std::string(static_cast<size_t>(n.depth) * 2, ' ') << n.name;
    if (!n.activeSelf) s << " (inactive)";
    for (const std::string& k : n.kinds) s << " [" << k << "]";
    char rect[96];
    std::snprintf(rect, sizeof rect, " @(%.0f,%.0f %.0fx%.0f)", n.screenRect.x, n.screenRect.y, n.screenRect.width,
                  n.screenRect.height);
    s << rect;
    if (!n.text.empty()) s << " \"" << n.text << "\"";
    // The default of -1 marks a node without an image, so an image at 0 still prints its fill.
    if (n.fillAmount >= 0) s << " fill=" << n.fillAmount;
    if (n.alpha < 1) s << " alpha=" << n.alpha;
    s << "\n";
  }
  return s.str();
}

std::string UiTree::Dump() {
  std::string out;
  for (Canvas* c : Canvas::RootCanvases()) out += Dump(*c->gameObject());
  return out;
}

// An input field on the object itself takes precedence over any Text found; with neither, the
// result is empty.
std::string UiTree::TextOf(GameObject& go) {
  if (auto* field = go.GetComponent<InputField>()) return field->displayedText();
  if (Text* t = go.GetComponentInChildren<Text>(true)) return t->text;
  return {};
}

Vec2 UiTree::CenterOf(GameObject& go) {
  Ui::UpdateCanvases();
  RectTransform* rt = go.GetComponent<RectTransform>();
  if (rt) return rt->ScreenCenter();
  // Without a RectTransform, the x and y of the transform's position are used unchanged.
  Vec3 p = go.transform().position();
  return {p.x, p.y};
}

// True means the tap was queued, not that this element received it.
bool UiTree::Click(GameObject& go) {
  if (!go.activeInHierarchy()) return false;
  InputSystem::Get().QueueTap(CenterOf(go));
  return true;
}

bool UiTree::Click(std::string_view path) {
  GameObject* go = Find(path);
  return go && Click(*go);
}

}  // namespace engine
