// The device's embedded web view, stood in for: margins in screen pixels, visibility, text
// zoom, page loads over the engine's HTTPS client (https only: any other address is a page
// error, "about:blank" an empty page), script evaluation answered by a fixed user agent, and
// the page callbacks. Every load and every followed link starts with the navigation-start
// callback; a load asked for inside that callback replaces the one that raised it, as a real
// view lets its host take over a navigation. The run's live views are listed for tests and
// the program. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpClient.h"
#include "sdk/webview/WebPage.h"

namespace sdk {

struct WebViewMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const WebViewMargins&) const = default;
};

struct WebViewCallbacks {
  std::function<void(const std::string&)> onJS;         // a message of the page's script
  std::function<void(const std::string&)> onError;      // a load that failed: why
  std::function<void(const std::string&)> onHttpError;  // the status code of a reply outside 2xx
  std::function<void(const std::string&)> onLoaded;     // the address that loaded
  std::function<void(const std::string&)> onStarted;    // a navigation's address
  std::function<void(const std::string&)> onHooked;
  std::function<void(const std::string&)> onCookies;
};

class WebView {
 public:
  // What the stand-in's browser engine calls itself.
  static constexpr std::string_view kUserAgent =
      "Mozilla/5.0 (Linux; Android 13; Vorlakin Device) AppleWebKit/537.36 (KHTML, like Gecko) Mobile StandInWebView/1.0";
  static constexpr std::chrono::milliseconds kLoadTimeout{10'000};
  static constexpr std::size_t kMaxPageBytes = 1 << 20;

  // client: whose transfers carry the loads; null for the run's client, polled by each frame.
  explicit WebView(engine::HttpClient* client = nullptr);
  ~WebView();  // a load in flight calls nothing back
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  void Init(WebViewCallbacks callbacks);
  void SetMargins(int left, int top, int right, int bottom);
  WebViewMargins Margins() const { return margins_; }
  void SetVisibility(bool visible) { visible_ = visible; }
  bool Visible() const { return visible_; }
  void SetTextZoom(int percent) { textZoom_ = percent; }
  int TextZoom() const { return textZoom_; }
  // The trust for https loads; empty: the client's default.
  void SetCaFile(std::string caFile) { caFile_ = std::move(caFile); }

  void LoadURL(const std::string& url);
  // A tap on a link of the page: a navigation start, then the link's load unless the host took over.
  void Navigate(const std::string& url);
  // Follows the page's link at index (out of range: nothing); false when there is none.
  bool ClickLink(std::size_t index);
  // The stand-in runs no script: one that reads the user agent is answered through the
  // page-to-app channel with "ua=" and kUserAgent, any other does nothing.
  void EvaluateJS(const std::string& script);

  const std::string& Url() const { return url_; }  // the address of the last navigation
  const WebPage& Page() const { return page_; }
  bool Loading() const { return pending_.has_value(); }
  std::uint64_t PageGeneration() const { return generation_; }  // moves on with every page shown

  // This run's live views, oldest first.
  static std::vector<WebView*> LiveViews();

 private:
  void Start(const std::string& url);
  void Fail(const std::string& why);
  void Call(const std::function<void(const std::string&)>& callback, const std::string& message);

  engine::HttpClient* client_;
  WebViewCallbacks callbacks_;
  WebViewMargins margins_;
  bool visible_ = false;
  int textZoom_ = 100;
  std::string caFile_;
  std::string url_;
  WebPage page_;
  std::uint64_t navigation_ = 0;
  std::uint64_t generation_ = 0;
  std::optional<engine::HttpRequestId> pending_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace sdk
