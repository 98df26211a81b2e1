// The operating system's services for the game: screen size, links and store pages, quit,
// clipboard, share, the build kind and the application version. While a PlatformRecorder
// lives, every call is recorded instead of reaching the desktop.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ScreenSize {
  int width = 1080;
  int height = 1920;
  bool operator==(const ScreenSize&) const = default;
};

enum class BuildKind { Debug, Release };

enum class PlatformCallKind { OpenLink, OpenStorePage, Quit, SetClipboard, Share };

struct PlatformCall {
  PlatformCallKind kind;
  std::string argument;  // the URL, package name, clipboard text or share text
  std::string title;     // the share sheet's title
  bool accepted = true;  // false when the argument was refused
};

class Platform {
 public:
  // The store's web page for a package; this desktop build opens it in the browser.
  static constexpr std::string_view kStorePageBase = "https://play.google.com/store/apps/details?id=";

  static ScreenSize GetScreenSize();
  static void SetScreenSize(ScreenSize size);  // the window's owner reports its size

  // Opens an absolute http or https URL in the browser ("xdg-open" with an argument vector).
  // A link into an app ("fb://...", "tg://...") is declined with an info line, as no app here
  // opens links; anything else is refused with an error line that names only its scheme.
  // False when declined, refused or not started.
  static bool OpenLink(const std::string& url);
  // Opens the store page of a valid package name; refuses (and logs) any other name.
  static bool OpenStorePage(const std::string& packageName);

  // The quit request is the current run's (a fresh engine starts without one); the screen size
  // and clipboard are the device's, for the process.
  static void RequestQuit();
  static bool QuitRequested();

  static void SetClipboardText(const std::string& text);
  static std::string ClipboardText();
  // The desktop's share sheet: a panel with the title and the text (ShareSheetPanel), which
  // can copy the text. Without a running engine the text goes to the clipboard instead (not
  // while recorded). Main thread only.
  static void ShareText(const std::string& title, const std::string& text);

  static BuildKind Build();
  static std::string_view BuildName();  // "debug" or "release"
  static std::string_view Version();    // the project version, "0.1.0"
};

// While alive, platform calls are recorded here and nothing is started; clipboard and quit
// keep working in memory. Creating one resets the platform's state (size, clipboard, quit).
// Told to, it also writes each link, store-page and share call to the log as one info line
// with its kind and host ("link recorded: store page org.example.game", "link recorded: web
// page example.com"), never the address itself, whose query may carry anything.
class PlatformRecorder {
 public:
  PlatformRecorder();
  ~PlatformRecorder();
  PlatformRecorder(const PlatformRecorder&) = delete;
  PlatformRecorder& operator=(const PlatformRecorder&) = delete;

  std::vector<PlatformCall> Calls() const;
  std::vector<std::string> OpenedLinks() const;  // accepted OpenLink URLs, in order
  // Makes accepted links fail to open, as when no browser can be started.
  void FailOpeningLinks(bool fail);
  // An "installed" app: its links (by scheme, "fb") are taken, and the current engine loses
  // focus as the app comes to the front.
  void InstallApp(const std::string& scheme);
  void LogCalls(bool log);
  void Clear();

  // The log line of a call, or empty for the kinds that are not logged (quit, clipboard).
  static std::string Describe(const PlatformCall& call);

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<State> previous_;
};

}  // namespace engine
