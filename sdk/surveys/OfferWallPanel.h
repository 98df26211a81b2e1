// The stand-in SDK's offer wall as the user sees it: a full-screen panel over everything that
// lists the scripted surveys, each with its reward and length and two buttons, TAKE (the
// survey is answered to its end) and LEAVE (the user gives up), and a CLOSE button. It follows
// the current SDK each frame: it shows while the SDK's wall is open and lists what the SDK
// offers at that moment. With another SDK than the stand-in installed it never shows.
#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace sdk {

class OfferWallPanel : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::GameObject> panel;  // shown while the wall is open
  engine::Ref<engine::GameObject> list;   // parent of the rows

  void OnUpdate() override { Refresh(); }
  void Refresh();
  void Close();

  // The ids listed, in order (for tests and the UI dump's readers).
  const std::vector<std::string>& ListedIds() const { return listed_; }

 private:
  void Rebuild();
  std::vector<std::string> listed_;
  std::vector<engine::GameObject*> rows_;
};

// Builds the panel (hidden) under parent, its controller on an always-active holder, and
// returns the holder.
engine::GameObject* BuildOfferWallPanel(engine::Transform& parent);

}  // namespace sdk
