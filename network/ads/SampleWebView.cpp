/*
 * Runs the ad page's web view and decides what happens when the user follows a link in it.
 * StartWebView replaces an earlier view, wires the callbacks, parks the new view off screen and
 * loads the page if the settings allow. The callbacks report through PageEvent and keep
 * hasLoadError up to date; OnStarted compares each started address with Url and, while the view is
 * in its band, reloads the ad page and sends the address outside through ClassifyAdLink. The
 * margin setters also maintain isWebviewVisible, which is what tells a followed link from
 * background loading.
 */
#include "network/ads/SampleWebView.h"

#include <cctype>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Url.h"
#include "engine/ui/Text.h"
#include "network/client/GameSettings.h"
#include "network/client/QuosaGamesConstants.h"
#include "sdk/webview/WebViewObject.h"

namespace network {

namespace {

// ClassifyAdLink takes what follows this prefix as one package name, so the text must end exactly
// where the name starts.
constexpr std::string_view kStorePrefix = "market://details?id=";

// The casts to unsigned char are needed because std::tolower is undefined for negative char
// values, which non-ASCII bytes can be.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// An address for the log: up to its query or fragment, which may carry anything.
std::string Loggable(std::string_view address) {
  std::string_view cut = address.substr(0, address.find_first_of("?#"));
  std::string out;
  // At most 160 bytes are kept, and control characters become '?', so a message from the page
  // cannot break a log line.
  for (char c : cut.substr(0, 160)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return out;
}

}  // namespace

// Multiplying before dividing keeps the integer result exact to the pixel: a screen 1080 wide and
// 1920 high gives a band of 900 and an edge of 510 above and below.
sdk::WebViewMargins BandMargins(engine::ScreenSize screen) {
  int band = screen.width * 250 / 300;
  int edge = (screen.height - band) / 2;
  return {0, edge, 0, edge};
}

// The top margin of twice the screen height puts the view's upper edge below the visible area,
// whatever the screen's size.
sdk::WebViewMargins ParkedMargins(engine::ScreenSize screen) { return {0, 2 * screen.height, 0, 0}; }

AdLinkAction ClassifyAdLink(std::string_view address) {
  // Both tests must hold: the scheme prefix, in any letter case, and a well-formed absolute web
  // address. An http address that fails the second test ends as Nothing.
  if ((StartsWithNoCase(address, "https://") || StartsWithNoCase(address, "http://")) &&
      engine::IsAbsoluteWebUrl(address))
    return {AdLinkTarget::Browser, std::string(address)};
  if (StartsWithNoCase(address, kStorePrefix)) {
    std::string_view name = address.substr(kStorePrefix.size());
    if (engine::IsValidPackageName(name)) return {AdLinkTarget::StorePage, std::string(name)};
  }
  return {AdLinkTarget::Nothing, {}};
}

// Looked up anew on each call, so callers never hold a view whose object has gone. An object
// already being destroyed counts as no view.
sdk::WebView* SampleWebView::View() const {
  engine::GameObject* go = webViewObject.Get();
  if (!go || go->IsBeingDestroyed()) return nullptr;
  auto* object = go->GetComponent<sdk::WebViewObject>();
  return object ? &object->View() : nullptr;
}

void SampleWebView::StartWebView() {
  // A second view beside the first would keep loading and answering unseen.
  DestroyWebView();
  sdk::WebViewObject* object = sdk::WebViewObject::Create("WebViewObject");
  webViewObject = object->gameObject();
  sdk::WebView& view = object->View();
  // The callbacks hold this reference rather than a bare pointer and test it on each call, since
  // the view may still report after the component is gone.
  engine::Ref<SampleWebView> self = this;
  // Adapts a member function to the callback's signature with the same liveness test; used for
  // OnStarted.
  auto guarded = [self](auto member) {
    return [self, member](const std::string& message) {
      if (SampleWebView* me = self.Get()) (me->*member)(message);
    };
  };
  sdk::WebViewCallbacks callbacks;
  callbacks.onJS = [self](const std::string& m) {
    if (auto* me = self.Get()) me->PageEvent("CallFromJS[" + Loggable(m) + "]");
  };
  callbacks.onError = [self](const std::string& m) {
    if (auto* me = self.Get()) {
      me->PageEvent("CallOnError[" + m + "]");
      me->hasLoadError = true;
    }
  };
  callbacks.onHttpError = [self](const std::string& m) {
    if (auto* me = self.Get()) {
      me->PageEvent("CallOnHttpError[" + m + "]");
      // Judged by the first character of the message: one starting with "404" marks a load error,
      // one starting with "204" does not.
      if (!m.starts_with("2")) me->hasLoadError = true;
    }
  };
  callbacks.onLoaded = [self](const std::string& m) {
    if (auto* me = self.Get()) {
      me->PageEvent("CallOnLoaded[" + Loggable(m) + "]");
      // The view is fetched through View() instead of being captured, so a callback arriving after
      // the view was destroyed does nothing here.
      if (sdk::WebView* v = me->View()) v->EvaluateJS("window.host.postMessage('ua=' + navigator.userAgent)");
    }
  };
  callbacks.onStarted = guarded(&SampleWebView::OnStarted);
  callbacks.onHooked = [self](const std::string& m) {
    if (auto* me = self.Get()) me->PageEvent("CallOnHooked[" + Loggable(m) + "]");
  };
  callbacks.onCookies = [self](const std::string&) {
    // The cookie text is left out of the log and the status line on purpose of its content: it may
    // carry session data.
    if (auto* me = self.Get()) me->PageEvent("CallOnCookies[...]");
  };
  view.Init(std::move(callbacks));
  // The ad page is the deployment's, served under the same trust as its web API.
  view.SetCaFile(QuosaGamesConstants::CA_FILE().string());
  // Parked before it is made visible, so the page loads without appearing on the screen. It also
  // clears isWebviewVisible, so the first load is not taken for a followed link.
  setOutsideView();
  view.SetTextZoom(100);
  view.SetVisibility(true);
  const GameSettings* settings = GameSettings::Instance();
  if (!settings) return;
  if (settings->UseAads) {
    ReloadUrl();
  } else {
    // No page is requested when the setting is off; the flag then reads the same as after a failed
    // load.
    hasLoadError = true;
  }
}

// The reference is cleared before the object is destroyed, so View() already answers null for
// anything that runs during the destruction. Calling it without a view is harmless.
void SampleWebView::DestroyWebView() {
  engine::GameObject* go = webViewObject.Get();
  webViewObject.Reset();
  if (go) engine::DestroyImmediate(go);
}

// Deferred: the component may go while its scene is being taken down.
void SampleWebView::OnDestroy() {
  if (engine::GameObject* go = webViewObject.Get()) engine::Destroy(go);
  webViewObject.Reset();
}

// Clears the error flag before loading, so a later error belongs to this attempt. Spaces alone are
// escaped, and only in the copy that is loaded; Url keeps its text.
void SampleWebView::ReloadUrl() {
  hasLoadError = false;
  std::string address;
  for (char c : Url) address += c == ' ' ? std::string("%20") : std::string(1, c);
  if (sdk::WebView* view = View()) view->LoadURL(address);
}

// Keeps the address as Url, so later reloads and the comparison in OnStarted refer to the new
// page.
void SampleWebView::LoadUrl(const std::string& url) {
  Url = url;
  ReloadUrl();
}

// The flag is set even without a view. From here on OnStarted treats a start at another address as
// a link the user followed.
void SampleWebView::setMiddleScreen() {
  isWebviewVisible = true;
  if (sdk::WebView* view = View()) {
    auto m = BandMargins(engine::Platform::GetScreenSize());
    view->SetMargins(m.left, m.top, m.right, m.bottom);
  }
}

// Clearing the flag makes OnStarted ignore address changes while parked, so a page that navigates
// by itself out of sight opens nothing outside.
void SampleWebView::setOutsideView() {
  isWebviewVisible = false;
  if (sdk::WebView* view = View()) {
    auto m = ParkedMargins(engine::Platform::GetScreenSize());
    view->SetMargins(m.left, m.top, m.right, m.bottom);
  }
}

void SampleWebView::PageEvent(const std::string& line) {
  engine::Log::Info(line);
  if (engine::Text* text = status.Get()) text->text = line;
}

// Works by exclusion: a start at exactly Url is the ad page itself, and starts while parked or at
// an empty or "about" address are no links either. What remains is handled as a followed link.
void SampleWebView::OnStarted(const std::string& address) {
  PageEvent("CallOnStarted[msg:" + Loggable(address) + "   url param: " + Loggable(Url) + "]");
  engine::Log::Info("CallOnStarted[finished status text setup]");
  const bool differs = address != Url;
  engine::Log::Info(std::string("CallOnStarted[checking condition: ") + (differs ? "true" : "false") + "]");
  if (differs && isWebviewVisible) {
    engine::Log::Info("CallOnStarted[Entered not equal condition]");
    if (!address.starts_with("about") && address.find("blank") == std::string::npos && !address.empty()) {
      engine::Log::Info("CallOnStarted[Entered correct link for redirect condition]");
      if (!hasRedirectedWithError) {
        engine::Log::Info("CallOnStarted[Entered redirect condition]");
        // The ad page takes the navigation back before anything opens outside.
        ReloadUrl();
        // Uses the address the event brought, not Url, which the reload above has just sent to the
        // view again.
        AdLinkAction action = ClassifyAdLink(address);
        switch (action.target) {
          case AdLinkTarget::Browser: engine::Platform::OpenLink(action.argument); break;
          case AdLinkTarget::StorePage: engine::Platform::OpenStorePage(action.argument); break;
          case AdLinkTarget::Nothing: engine::Log::Warning("web ad: a link of a scheme that opens nothing was left"); break;
        }
      }
      hasRedirectedWithError = hasLoadError;
    }
  }
  engine::Log::Info("CallOnStarted[Reached the end]");
}

}  // namespace network
