// The ad page's embedded web view: one view at a time, parked below the screen while not
// wanted, moved into a centred full-width band of the 300 by 250 shape when the panel opens.
// Every link the user follows out of the page while it shows opens outside the app (a web
// address in the browser, a store link on the store's page) and the ad page loads again in
// the band; an address of any other scheme opens nothing. Main thread only.
#pragma once
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Platform.h"
#include "sdk/webview/WebView.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace sdk {
class WebViewObject;
}

namespace network {

// The margins of the view in screen pixels (left, top, right, bottom).
sdk::WebViewMargins BandMargins(engine::ScreenSize screen);
sdk::WebViewMargins ParkedMargins(engine::ScreenSize screen);

// Where a followed link goes.
enum class AdLinkTarget { Browser, StorePage, Nothing };
struct AdLinkAction {
  AdLinkTarget target = AdLinkTarget::Nothing;
  std::string argument;  // the address, or the store's package name
};
// http(s) addresses go to the browser, "market://details?id=NAME" to NAME's store page (a
// valid package name only); everything else (file:, intent:, javascript:, data:, ...) nowhere.
AdLinkAction ClassifyAdLink(std::string_view address);

class SampleWebView : public engine::Component {
 public:
  // Scene data.
  std::string Url;                  // the ad page
  engine::Ref<engine::Text> status;  // shows the last page event, when set
  bool hasLoadError = false;
  bool isWebviewVisible = false;
  bool hasRedirectedWithError = false;
  engine::Ref<engine::GameObject> webViewObject;

  // A new view, parked, loading the page (when the server settings allow it). A view made
  // before is destroyed first: only one lives.
  void StartWebView();
  void StartWebView_C() { StartWebView(); }
  void DestroyWebView();
  void ReloadUrl();
  void LoadUrl(const std::string& url);
  void setMiddleScreen();
  void setOutsideView();

  // The current view, or null.
  sdk::WebView* View() const;

  void OnDestroy() override;

 private:
  void PageEvent(const std::string& line);
  void OnStarted(const std::string& address);
};

}  // namespace network
