// The double-points panel's scene objects: a dimmed full-screen panel on the package canvas
// with the guest's and the signed-in user's header and footer around the ad page's band (the
// footers hold the close button), and the AAdsController that drives them, on its own object
// under the package root, its page the deployment's ad page.
#pragma once

namespace engine {
class GameObject;
}

namespace network {

class AAdsController;

inline constexpr const char* kAAdsControllerName = "AAdsController";
inline constexpr const char* kAAdsPanelName = "AadsDoublePointsPanel";

// The panel's objects on the canvas, inactive.
struct AAdsPanelParts {
  engine::GameObject* panel = nullptr;
  engine::GameObject* guestHeader = nullptr;
  engine::GameObject* header = nullptr;
  engine::GameObject* guestFooter = nullptr;
  engine::GameObject* footer = nullptr;
};
AAdsPanelParts BuildAAdsPanelView(engine::GameObject& canvas);
// The controller's object under root, given the panel's parts and its close buttons.
AAdsController* AddAAdsController(engine::GameObject& root, const AAdsPanelParts& parts);
// Both at once.
AAdsController* BuildAAdsPanel(engine::GameObject& root, engine::GameObject& canvas);

// Puts the headers just above the band and the footers just below it, for the current screen.
void PlaceAAdsFrame(AAdsController& controller);

}  // namespace network
