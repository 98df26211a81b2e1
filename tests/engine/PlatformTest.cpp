#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ShareSheetPanel.h"
#include "engine/ui/Text.h"
#include "engine/Platform.h"
#include "engine/Spawn.h"
#include "tests/support/TestEngine.h"
#include "engine/Url.h"
#include "tests/support/TempDir.h"

using namespace engine;

TEST(Url, OnlyAbsoluteWebAddressesAreAccepted) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://quosa.example/help", true},
      {"http://example.com", true},
      {"HTTPS://Example.COM/Path?q=1&r=%20x#top", true},
      {"https://play.google.com/store/apps/details?id=com.qelv.vorlakin", true},
      {"http://127.0.0.1:8443/api/ServerStatus/status", true},
      {"http://[::1]:8080/", true},
      {"https://example.com/a(b)/c;d=e,f*g+h!~'$", true},
      {"https://sub_domain.example.com/", true},
      {"javascript:alert(1)", false},
      {"JavaScript://example.com/%0Aalert(1)", false},
      {"file:///etc/passwd", false},
      {"market://details?id=com.qelv.vorlakin", false},
      {"ftp://example.com/", false},
      {"/relative/path", false},
      {"example.com", false},
      {"//example.com/", false},
      {"http://", false},
      {"https://", false},
      {"http:///path", false},
      {"http://?q", false},
      {"", false},
      {" https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--help", false},
      {"https://example.com/\r\nx", false},
      {"https://exa mple.com/", false},
      {"https://example.com\t/", false},
      {"https://user:pass@example.com/", false},
      {"https://good.com@evil.com/", false},
      {"https://example.com:/", false},
      {"https://example.com:0/", false},
      {"https://example.com:65536/", false},
      {"https://example.com:80a/", false},
      {"https://-bad.com/", false},
      {"https://a..b/", false},
      {"https://example.com./", false},
      {"https://example.com/%zz", false},
      {"https://example.com/%4", false},
      {"https://example.com/\"quoted\"", false},
      {"https://example.com/<script>", false},
      {"https://example.com/a\\b", false},
      {"https://example.com/#a#b", false},
      {"https://example.com/\xD0\xBF", false},
      {"https://[::1/", false},
      {"https://[fe80::1%25eth0]/", false},
      {"https://example.com/`id`", false},
      {"https://example.com/$(id)", true},  // literal characters: no shell ever sees them
  };
  for (const Case& c : cases) EXPECT_EQ(IsAbsoluteWebUrl(c.url), c.ok) << '"' << c.url << '"';
  EXPECT_FALSE(IsAbsoluteWebUrl(std::string_view("https://a.com/\0x", 16)));
  EXPECT_FALSE(IsAbsoluteWebUrl("https://a.com/" + std::string(9000, 'a')));
}

TEST(Url, PackageNames) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"com.qelv.vorlakin", true}, {"com.example", true},  {"a.b", true},
      {"Com.My_App2.x9", true},    {"com", false},         {"", false},
      {"com.", false},             {".com.app", false},    {"com..app", false},
      {"com.9app", false},         {"com._app", false},    {"com.app-x", false},
      {"com.app x", false},        {"com.app\n", false},   {"com.app;rm", false},
      {"com/app", false},          {"com.\xD0\xBF", false}, {"com.app?id=x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidPackageName(c.name), c.ok) << '"' << c.name << '"';
}

TEST(Platform, LinksAreRecordedAndRefusedOnesLogged) {
  auto log = std::make_shared<CaptureLogSink>();
  ScopedLogSink scoped(log);
  PlatformRecorder recorder;
  EXPECT_TRUE(Platform::OpenLink("https://quosa.example/help"));
  EXPECT_FALSE(Platform::OpenLink("javascript:alert(1)\nINJECTED"));
  EXPECT_EQ(recorder.OpenedLinks(), std::vector<std::string>{"https://quosa.example/help"});
  ASSERT_EQ(recorder.Calls().size(), 2u);
  EXPECT_FALSE(recorder.Calls()[1].accepted);
  ASSERT_EQ(log->Count(LogLevel::Error), 1u);
  EXPECT_EQ(log->Texts(LogLevel::Error)[0].find('\n'), std::string::npos) << "refused input stays on one log line";

  // Refused links are logged by their scheme alone: the rest may carry a query or user data.
  EXPECT_FALSE(Platform::OpenLink("https://user:secret-pass@quosa.example/help?token=secret-value"));
  EXPECT_FALSE(Platform::OpenLink("javascript:alert('secret-value')"));
  ASSERT_EQ(log->Count(LogLevel::Error), 3u);
  EXPECT_NE(log->Texts(LogLevel::Error)[1].find("\"https\""), std::string::npos);
  EXPECT_NE(log->Texts(LogLevel::Error)[2].find("\"javascript\""), std::string::npos);
  for (const auto& line : log->Texts(LogLevel::Error)) EXPECT_EQ(line.find("secret"), std::string::npos) << line;

  // An app link is declined as the normal way of this platform: an info line by its scheme,
  // no error, so the caller's web page follows without a fault in the log.
  EXPECT_FALSE(Platform::OpenLink("fb://profile/123?token=secret-value"));
  EXPECT_EQ(log->Count(LogLevel::Error), 3u);
  ASSERT_TRUE(log->Contains(LogLevel::Info, "\"fb\""));
  for (const auto& line : log->Texts(LogLevel::Info)) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  EXPECT_FALSE(recorder.Calls().back().accepted);

  recorder.FailOpeningLinks(true);
  EXPECT_FALSE(Platform::OpenLink("https://quosa.example/help"));
  EXPECT_EQ(log->Count(LogLevel::Error), 4u);
}

TEST(Platform, StorePageOpensTheWebPageForValidNamesOnly) {
  auto log = std::make_shared<CaptureLogSink>();
  ScopedLogSink scoped(log);
  PlatformRecorder recorder;
  EXPECT_TRUE(Platform::OpenStorePage("com.qelv.vorlakin"));
  EXPECT_FALSE(Platform::OpenStorePage("com.qelv&id=evil"));
  EXPECT_FALSE(Platform::OpenStorePage(""));
  EXPECT_EQ(recorder.OpenedLinks(),
            std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.qelv.vorlakin"});
  EXPECT_EQ(log->Count(LogLevel::Error), 2u);
  auto calls = recorder.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, PlatformCallKind::OpenStorePage);
  EXPECT_EQ(calls[1].kind, PlatformCallKind::OpenLink);
}

TEST(Platform, QuitClipboardShareAndScreenSize) {
  TestEngine run;  // the quit request is the run's
  PlatformRecorder recorder;
  EXPECT_FALSE(Platform::QuitRequested());
  EXPECT_EQ(Platform::GetScreenSize(), (ScreenSize{1080, 1920}));
  Platform::SetScreenSize({720, 1280});
  EXPECT_EQ(Platform::GetScreenSize(), (ScreenSize{720, 1280}));
  Platform::SetClipboardText("0xABC");
  EXPECT_EQ(Platform::ClipboardText(), "0xABC");
  Platform::ShareText("Earn more together!", "Use my code: @bob");
  EXPECT_EQ(Platform::ClipboardText(), "0xABC") << "a share leaves the clipboard to the sheet's button";
  Platform::RequestQuit();
  EXPECT_TRUE(Platform::QuitRequested());
  auto calls = recorder.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, PlatformCallKind::SetClipboard);
  EXPECT_EQ(calls[1].kind, PlatformCallKind::Share);
  EXPECT_EQ(calls[1].title, "Earn more together!");
  EXPECT_EQ(calls[1].argument, "Use my code: @bob");
  EXPECT_EQ(calls[2].kind, PlatformCallKind::Quit);
}

TEST(Platform, BuildKindAndVersion) {
#ifdef NDEBUG
  EXPECT_EQ(Platform::Build(), BuildKind::Release);
  EXPECT_EQ(Platform::BuildName(), "release");
#else
  EXPECT_EQ(Platform::Build(), BuildKind::Debug);
  EXPECT_EQ(Platform::BuildName(), "debug");
#endif
  EXPECT_EQ(Platform::Version(), "0.1.0");
}

TEST(Spawn, ArgumentsReachTheProgramLiterallyWithoutAShell) {
  vktest::TempDir dir;
  auto script = dir / "show-args";
  auto out = dir / "args.txt";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << out.string() << "'\n";
  }
  ::chmod(script.c_str(), 0700);
  const std::string tricky = "https://x.example/$(touch " + (dir / "pwned").string() + ");`id`|a&b";
  std::string error;
  pid_t pid = SpawnProcess({script.string(), tricky, "--second"}, error);
  ASSERT_GT(pid, 0) << error;
  EXPECT_EQ(WaitForProcess(pid), 0);
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), tricky + "\n--second\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(Spawn, MissingProgramIsAnError) {
  std::string error;
  EXPECT_EQ(SpawnProcess({"vorlakin-no-such-program"}, error), -1);
  EXPECT_NE(error.find("vorlakin-no-such-program"), std::string::npos);
  EXPECT_EQ(SpawnProcess({}, error), -1);
}

TEST(Platform, ARecorderToldToLogsEachLinkByKindAndHostOnly) {
  auto log = std::make_shared<CaptureLogSink>();
  ScopedLogSink scoped(log);
  PlatformRecorder recorder;
  Platform::OpenLink("https://quosa.example/help");  // not logged: not told yet
  EXPECT_EQ(log->Count(LogLevel::Info), 0u);
  recorder.LogCalls(true);
  Platform::OpenLink("https://quosa.example:8443/wallet?token=secret#x");
  Platform::OpenLink("https://user@quosa.example/wallet?token=secret");  // refused: a user in it
  Platform::OpenStorePage("org.vorlakin.game");
  Platform::OpenStorePage("org.vorlakin&id=evil");
  Platform::ShareText("Earn more together!", "Use my code: sam and go to https://site.example/?ref=sam now");
  Platform::ShareText("Hi", "no address here");
  Platform::SetClipboardText("copied ?ref=sam");
  Platform::RequestQuit();
  const std::vector<std::string> expected = {
      "link recorded: web page quosa.example",
      "link recorded: web page quosa.example (refused)",
      "link recorded: store page org.vorlakin.game",
      "link recorded: web page play.google.com",
      "link recorded: store page of an invalid package name (refused)",
      "link recorded: share with a link to site.example",
      "link recorded: share without a link",
  };
  EXPECT_EQ(log->Texts(LogLevel::Info), expected);
  for (const auto& line : log->Texts(LogLevel::Info)) {
    EXPECT_EQ(line.find('?'), std::string::npos) << line;
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
  // Nothing was started: every call is in the recorder.
  EXPECT_EQ(recorder.OpenedLinks().size(), 3u);
}

TEST(Platform, AnInstalledAppTakesItsLinksAndTheGameLosesFocus) {
  TestEngine run;
  PlatformRecorder recorder;
  recorder.InstallApp("FB");
  ASSERT_TRUE(run.focused());
  EXPECT_TRUE(Platform::OpenLink("fb://page/4242"));
  EXPECT_FALSE(run.focused());
  run.SetFocused(true);
  // Another app's links are still declined, and the game keeps its focus.
  EXPECT_FALSE(Platform::OpenLink("tg://resolve?domain=vorlakin"));
  EXPECT_TRUE(run.focused());
  EXPECT_EQ(recorder.OpenedLinks(), std::vector<std::string>{"fb://page/4242"});
  EXPECT_EQ(PlatformRecorder::Describe(recorder.Calls()[0]), "link recorded: app link fb (taken by the app)");
  EXPECT_EQ(PlatformRecorder::Describe(recorder.Calls()[1]), "link recorded: app link tg (declined)");
}

TEST(Platform, AShareShowsTheSheetWithItsTitleAndTextWhichCanCopyIt) {
  TestEngine run;
  PlatformRecorder recorder;
  Platform::ShareText("Earn more together!", "Use my code: sam");
  GameObject* sheet = ShareSheetPanel::Current();
  ASSERT_NE(sheet, nullptr);
  std::vector<std::string> texts;
  for (auto* t : sheet->GetComponentsInChildren<Text>(true)) texts.push_back(t->text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Earn more together!"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Use my code: sam"), texts.end());
  ASSERT_EQ(recorder.Calls().size(), 1u);
  EXPECT_EQ(recorder.Calls()[0].kind, PlatformCallKind::Share);

  // A second share replaces the sheet; its copy button puts the text on the clipboard, and
  // its close button takes it away.
  Platform::ShareText("Again", "second text");
  GameObject* second = ShareSheetPanel::Current();
  ASSERT_NE(second, nullptr);
  run.Step();
  EXPECT_EQ(ShareSheetPanel::Current(), second);
  Button* copy = nullptr;
  Button* close = nullptr;
  for (auto* b : second->GetComponentsInChildren<Button>(true)) {
    if (b->gameObject()->name == "CopyButton") copy = b;
    if (b->gameObject()->name == "CloseButton") close = b;
  }
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(close, nullptr);
  copy->Press();
  EXPECT_EQ(Platform::ClipboardText(), "second text");
  close->Press();
  EXPECT_EQ(ShareSheetPanel::Current(), nullptr);
  run.Step();
}
