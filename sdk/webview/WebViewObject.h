// The scene object of a web view: it owns the stand-in view and draws it as the device would,
// on top of the app, in the rectangle its margins leave (nothing while hidden or off screen):
// a white page with the page's title and its links as buttons. A tap on a link button is a
// navigation start of the view.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "sdk/webview/WebView.h"

namespace engine {
class GameObject;
class HttpClient;
class Text;
}  // namespace engine

namespace sdk {

class WebViewObject : public engine::Component {
 public:
  // Above every canvas of the app: an embedded view covers what lies under it.
  static constexpr int kSortingOrder = 1000;

  // A new root object named name carrying a view whose loads go through client (null: the run's).
  static WebViewObject* Create(const std::string& name, engine::HttpClient* client = nullptr);

  WebView& View() { return *view_; }
  // The band's object (for tests and the UI dump): active while the view shows on screen.
  engine::GameObject* Band() const;

  void OnCreate() override;
  void OnLateUpdate() override;

 private:
  void Layout();
  void Rebuild();

  std::unique_ptr<WebView> view_;
  engine::Ref<engine::GameObject> band_;
  engine::Ref<engine::GameObject> content_;
  std::uint64_t shownGeneration_ = ~std::uint64_t{0};
};

}  // namespace sdk
