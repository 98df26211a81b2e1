#include "engine/Platform.h"

#include <cctype>
#include <SDL.h>

#include <atomic>
#include <mutex>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/Spawn.h"
#include "engine/Url.h"
#include "engine/ui/ShareSheetPanel.h"

#ifndef VK_VERSION
#define VK_VERSION "0.0.0"
#endif

namespace engine {

struct PlatformRecorder::State {
  mutable std::mutex mutex;
  std::vector<PlatformCall> calls;
  bool failLinks = false;
  bool logCalls = false;
  std::vector<std::string> installedSchemes;  // lower case
};

namespace {

std::mutex gMutex;
ScreenSize gScreen;
std::string gClipboard;
std::shared_ptr<PlatformRecorder::State> gRecorder;
// The quit request is the run's: a fresh engine starts without one.
struct PlatformRun {
  std::atomic<bool> quit{false};
};

std::shared_ptr<PlatformRecorder::State> Recorder() {
  std::lock_guard lock(gMutex);
  return gRecorder;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Returns true when the call went to a recorder (and so must not reach the desktop).
// appScheme: an app link's scheme; the call is accepted when the recorder has that app.
bool Record(PlatformCall call, bool* linkFails = nullptr, const std::string* appScheme = nullptr,
            bool* appTaken = nullptr) {
  auto recorder = Recorder();
  if (!recorder) return false;
  std::string line;
  {
    std::lock_guard lock(recorder->mutex);
    if (appScheme)
      for (const auto& installed : recorder->installedSchemes)
        if (installed == *appScheme) call.accepted = true;
    if (appTaken) *appTaken = call.accepted;
    if (linkFails) *linkFails = recorder->failLinks;
    if (recorder->logCalls) line = PlatformRecorder::Describe(call);
    recorder->calls.push_back(std::move(call));
  }
  if (!line.empty()) Log::Info(line);
  return true;
}

// Refused input may hold anything; keep the log one line and readable.
std::string ForLog(std::string_view text) {
  std::string out;
  for (unsigned char c : text.substr(0, 200)) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      static const char* kHex = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (text.size() > 200) out += "...";
  return out;
}

// The host of an absolute web address (no user, port, path or query); empty when none.
std::string HostOf(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() != '[') rest = rest.substr(0, rest.find(':'));
  return ForLog(rest.substr(0, 100));
}

// The scheme of an address ("fb", "tg", ...), or "none" when it has no plausible one.
std::string SchemeForLog(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 32) return "none";
  for (char c : url.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "none";
  return std::string(url.substr(0, colon));
}

// A link into an app: a well-formed scheme other than http and https, followed by "://"
// ("fb://page/1", "tg://resolve?domain=x"). Its scheme in lower case, or empty.
std::string AppScheme(std::string_view url) {
  const std::string scheme = SchemeForLog(url);
  if (scheme == "none" || url.substr(scheme.size(), 3) != "://") return {};
  std::string lower = Lower(scheme);
  if (lower == "http" || lower == "https") return {};
  return lower;
}

// The first web address in a text, as its host.
std::string HostInText(std::string_view text) {
  for (std::string_view scheme : {"https://", "http://"})
    if (const size_t at = text.find(scheme); at != std::string_view::npos) {
      const size_t end = text.find_first_of(" \t\r\n", at);
      return HostOf(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    }
  return {};
}

bool StartBrowser(const std::string& url) {
  std::string error;
  pid_t pid = SpawnProcess({"xdg-open", url}, error);
  if (pid < 0) {
    Log::Error("Could not open a link: " + error);
    return false;
  }
  ReapInBackground(pid);
  return true;
}

}  // namespace

ScreenSize Platform::GetScreenSize() {
  std::lock_guard lock(gMutex);
  return gScreen;
}

void Platform::SetScreenSize(ScreenSize size) {
  std::lock_guard lock(gMutex);
  gScreen = size;
}

bool Platform::OpenLink(const std::string& url) {
  bool accepted = IsAbsoluteWebUrl(url);
  bool linkFails = false;
  const std::string appScheme = accepted ? std::string() : AppScheme(url);
  if (!appScheme.empty()) {
    // No app on this desktop opens links: declining one is the normal way, and the caller's
    // web page follows. A recorder's "installed" app takes it, and the game loses focus.
    bool taken = false;
    Record({PlatformCallKind::OpenLink, url, {}, false}, nullptr, &appScheme, &taken);
    if (!taken) {
      Log::Info("Declined an app link (scheme \"" + appScheme + "\"): no app opens links here");
      return false;
    }
    if (Engine* engine = Engine::CurrentOrNull()) engine->SetFocused(false);
    return true;
  }
  bool recorded = Record({PlatformCallKind::OpenLink, url, {}, accepted}, &linkFails);
  if (!accepted) {
    // Only the scheme goes to the log: the rest of an address may carry a query or a user's data.
    Log::Error("Refused to open a link that is not an absolute http or https address (scheme \"" +
                 SchemeForLog(url) + "\")");
    return false;
  }
  if (!recorded) return StartBrowser(url);
  if (linkFails) Log::Error("Could not open a link: the browser did not start");
  return !linkFails;
}

bool Platform::OpenStorePage(const std::string& packageName) {
  bool accepted = IsValidPackageName(packageName);
  Record({PlatformCallKind::OpenStorePage, packageName, {}, accepted});
  if (!accepted) {
    // Not the name itself: a refused one may carry anything, a query included.
    Log::Error("Refused to open the store page of an invalid package name (" + std::to_string(packageName.size()) +
               " bytes)");
    return false;
  }
  return OpenLink(std::string(kStorePageBase) + packageName);
}

void Platform::RequestQuit() {
  Record({PlatformCallKind::Quit, {}, {}, true});
  if (RunStates::Current()) RunState<PlatformRun>().quit = true;
}

bool Platform::QuitRequested() {
  const PlatformRun* run = FindRunState<PlatformRun>();
  return run && run->quit;
}

void Platform::SetClipboardText(const std::string& text) {
  Record({PlatformCallKind::SetClipboard, text, {}, true});
  {
    std::lock_guard lock(gMutex);
    gClipboard = text;
  }
  if (!Recorder() && SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

std::string Platform::ClipboardText() {
  if (!Recorder() && SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
  std::lock_guard lock(gMutex);
  return gClipboard;
}

void Platform::ShareText(const std::string& title, const std::string& text) {
  const bool recorded = Record({PlatformCallKind::Share, text, title, true});
  if (Engine::CurrentOrNull() && RunStates::Current()) {
    ShareSheetPanel::Show(title, text);
    return;
  }
  // No engine to draw a sheet: the text goes to the clipboard instead.
  if (recorded) return;
  SetClipboardText(text);
  Log::Info("Share \"" + ForLog(title) + "\": the text is on the clipboard");
}

BuildKind Platform::Build() {
#ifdef NDEBUG
  return BuildKind::Release;
#else
  return BuildKind::Debug;
#endif
}

std::string_view Platform::BuildName() { return Build() == BuildKind::Debug ? "debug" : "release"; }

std::string_view Platform::Version() { return VK_VERSION; }

PlatformRecorder::PlatformRecorder() : state_(std::make_shared<State>()) {
  std::lock_guard lock(gMutex);
  previous_ = gRecorder;
  gRecorder = state_;
  gScreen = ScreenSize{};
  gClipboard.clear();
}

PlatformRecorder::~PlatformRecorder() {
  std::lock_guard lock(gMutex);
  gRecorder = previous_;
}

std::vector<PlatformCall> PlatformRecorder::Calls() const {
  std::lock_guard lock(state_->mutex);
  return state_->calls;
}

std::vector<std::string> PlatformRecorder::OpenedLinks() const {
  std::vector<std::string> out;
  for (const auto& c : Calls())
    if (c.kind == PlatformCallKind::OpenLink && c.accepted) out.push_back(c.argument);
  return out;
}

void PlatformRecorder::FailOpeningLinks(bool fail) {
  std::lock_guard lock(state_->mutex);
  state_->failLinks = fail;
}

void PlatformRecorder::InstallApp(const std::string& scheme) {
  std::lock_guard lock(state_->mutex);
  state_->installedSchemes.push_back(Lower(scheme));
}

void PlatformRecorder::LogCalls(bool log) {
  std::lock_guard lock(state_->mutex);
  state_->logCalls = log;
}

std::string PlatformRecorder::Describe(const PlatformCall& call) {
  const std::string refused = call.accepted ? "" : " (refused)";
  switch (call.kind) {
    case PlatformCallKind::OpenLink: {
      if (std::string app = AppScheme(call.argument); !app.empty())
        return "link recorded: app link " + ForLog(app) + (call.accepted ? " (taken by the app)" : " (declined)");
      std::string host = HostOf(call.argument);
      return "link recorded: web page " + (host.empty() ? std::string("without a host") : host) + refused;
    }
    case PlatformCallKind::OpenStorePage:
      return "link recorded: store page " +
             (call.accepted ? ForLog(call.argument) : std::string("of an invalid package name")) + refused;
    case PlatformCallKind::Share: {
      std::string host = HostInText(call.argument);
      return "link recorded: share " + (host.empty() ? std::string("without a link") : "with a link to " + host);
    }
    case PlatformCallKind::Quit:
    case PlatformCallKind::SetClipboard:
      return {};
  }
  return {};
}

void PlatformRecorder::Clear() {
  std::lock_guard lock(state_->mutex);
  state_->calls.clear();
}

}  // namespace engine
