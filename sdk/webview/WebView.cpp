/*
 * Runs page loads as numbered navigations. Navigate announces the address, then Start either
 * settles it at once or sends a request whose reply fills the page. The number lets a reply or a
 * callback's return notice that a newer navigation has taken over, while alive_ shows whether the
 * view still exists. Loaded and emptied pages both advance generation_, which tells a drawer to
 * redraw.
 */
#include "sdk/webview/WebView.h"

#include <algorithm>

#include "engine/RunState.h"

namespace sdk {

namespace {
struct WebViewRun {
  std::vector<WebView*> views;
};
}  // namespace

WebView::WebView(engine::HttpClient* client) : client_(client) { engine::RunState<WebViewRun>().views.push_back(this); }

// The run's client drops a transfer whose owner has gone; only a client of the caller's is told.
WebView::~WebView() {
  if (pending_ && client_) client_->Cancel(*pending_);
  if (auto* run = engine::FindRunState<WebViewRun>()) std::erase(run->views, this);
}

std::vector<WebView*> WebView::LiveViews() {
  auto* run = engine::FindRunState<WebViewRun>();
  return run ? run->views : std::vector<WebView*>{};
}

void WebView::Init(WebViewCallbacks callbacks) { callbacks_ = std::move(callbacks); }

void WebView::SetMargins(int left, int top, int right, int bottom) { margins_ = {left, top, right, bottom}; }

void WebView::Call(const std::function<void(const std::string&)>& callback, const std::string& message) {
  if (callback) callback(message);
}

void WebView::LoadURL(const std::string& url) { Navigate(url); }

void WebView::Navigate(const std::string& url) {
  // The number and the weak pointer are locals because the callback may destroy the view; expiry
  // is tested first, before any member is read.
  std::uint64_t navigation = ++navigation_;
  std::weak_ptr<int> alive = alive_;
  Call(callbacks_.onStarted, url);
  // The host destroyed the view, or started a navigation of its own, inside the callback.
  if (alive.expired() || navigation != navigation_) return;
  Start(url);
}

bool WebView::ClickLink(std::size_t index) {
  if (index >= page_.links.size()) return false;
  Navigate(page_.links[index].href);
  return true;
}

void WebView::Start(const std::string& url) {
  engine::HttpClient& client = client_ ? *client_ : engine::HttpClient::Instance();
  // The older transfer is cancelled before the address is judged, so a blank or refused address
  // also ends a load in flight.
  if (pending_) client.Cancel(*pending_);
  pending_.reset();
  url_ = url;
  if (url == "about:blank") {
    page_ = {};
    ++generation_;
    Call(callbacks_.onLoaded, url);
    return;
  }
  if (url.rfind("https://", 0) != 0) {
    Fail("the address cannot be loaded here");
    return;
  }
  engine::HttpRequest request;
  request.url = url;
  request.timeout = kLoadTimeout;
  request.caFile = caFile_;
  std::uint64_t navigation = navigation_;
  pending_ = client.Send(std::move(request), alive_, [this, navigation, url](const engine::HttpResponse& response) {
    // navigation_ moves on before Start cancels the old transfer, so a reply arriving in between
    // is dropped here.
    if (navigation != navigation_) return;
    // Cleared before the callbacks, so Loading() is false inside them and a load they start has no
    // finished transfer to cancel.
    pending_.reset();
    if (!response.Answered()) {
      Fail(engine::HttpTransportErrorName(response.error));
      return;
    }
    if (response.status < 200 || response.status > 299) {
      // Unlike Fail, this leaves the current page and its generation as they were.
      Call(callbacks_.onHttpError, std::to_string(response.status));
      return;
    }
    if (response.body.size() > kMaxPageBytes) {
      Fail("the page is too large");
      return;
    }
    // The page is in place before onLoaded, so the host can read it from the callback.
    page_ = ReadWebPage(response.body);
    ++generation_;
    Call(callbacks_.onLoaded, url);
  });
}

void WebView::Fail(const std::string& why) {
  page_ = {};
  ++generation_;
  Call(callbacks_.onError, why);
}

void WebView::EvaluateJS(const std::string& script) {
  if (script.find("navigator.userAgent") != std::string::npos)
    Call(callbacks_.onJS, "ua=" + std::string(kUserAgent));
}

}  // namespace sdk
