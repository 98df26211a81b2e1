/*
 * Turns the UI under the root canvases into nested JSON and writes it to a file. Tree asks UiTree
 * for a flat list of nodes per canvas, makes an object of each with Node, and nests them by depth.
 * Write adds the formatting and the atomic file write.
 */
#include "engine/ui/UiDump.h"

#include <algorithm>
#include <vector>

#include "engine/FileIo.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTree.h"

namespace engine {

namespace {
bool IsControl(const UiNodeInfo& n) {
  for (const std::string& k : n.kinds)
    if (k == "Button" || k == "Toggle" || k == "Slider" || k == "InputField") return true;
  return false;
}

nlohmann::json Node(const UiNodeInfo& n) {
  nlohmann::json j = {{"name", n.name},
                      {"path", n.path},
                      {"active", n.activeSelf},
                      {"activeInHierarchy", n.activeInHierarchy},
                      {"kinds", n.kinds}};
  if (!n.text.empty()) j["text"] = n.text;
  if (IsControl(n)) j["interactable"] = n.interactable;
  // A negative fill amount marks a node without one, so 0 is still written as an empty fill.
  if (n.fillAmount >= 0) j["fill"] = n.fillAmount;
  j["children"] = nlohmann::json::array();
  return j;
}
}  // namespace

nlohmann::json UiDump::Tree() {
  nlohmann::json canvases = nlohmann::json::array();
  for (Canvas* canvas : Canvas::RootCanvases()) {
    std::vector<UiNodeInfo> nodes = UiTree::Inspect(*canvas->gameObject());
    if (nodes.empty()) continue;
    // The flat list is in hierarchy order with depths: a stack of open parents rebuilds the tree.
    nlohmann::json root = Node(nodes[0]);
    std::vector<nlohmann::json*> open{&root};
    const int base = nodes[0].depth;
    for (size_t i = 1; i < nodes.size(); ++i) {
      // Depth relative to the canvas, at least 1 so that the root stays open. For depths 0, 1, 2,
      // 1 the last node cuts the stack back to the root and becomes the second child.
      size_t depth = static_cast<size_t>(std::max(1, nodes[i].depth - base));
      while (open.size() > depth) open.pop_back();
      nlohmann::json& children = (*open.back())["children"];
      children.push_back(Node(nodes[i]));
      // Appending to an array can move its elements, but pointers to earlier siblings were popped
      // above. The ones still open are ancestors, whose arrays do not grow while they have a child
      // open.
      open.push_back(&children.back());
    }
    canvases.push_back(std::move(root));
  }
  return {{"canvases", std::move(canvases)}};
}

bool UiDump::Write(const std::filesystem::path& file, std::string& error) {
  if (WriteFileAtomic(file, Tree().dump(2) + "\n", 0644)) return true;
  error = "cannot write " + file.string();
  return false;
}

}  // namespace engine
