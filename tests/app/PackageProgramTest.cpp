// The package in the real program: its root starts once per run and every later level load
// raises OnLevelCompletedOrFailed once; the server's settings land enciphered on the device;
// the root's canvas is in the UI dump; the debug popup shows over the lobby.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Stores.h"
#include "network/client/AccountManager.h"
#include "network/client/GameSettings.h"
#include "network/client/NetworkConfig.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestNetworkSettings.h"

using nlohmann::json;
using vktest::RunProgram;

namespace {
// A file that cannot be opened reads as an empty string, with no error of its own. A test then
// fails later, at its own check or when json::parse throws on the empty text.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts places where the text occurs, not whole lines, so a prefix covers every line that
// contains it: "GET /api/ServerStatus/status" counts a request whatever its reply, while adding "
// 200" counts only the answered ones.
int Count(const std::string& text, const std::string& line) {
  int n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

// Looks at direct children only, so a deeper object is reached one call per level. The node must
// have a "children" array. The pointer returned points into the parsed dump and is good only while
// that json lives.
const json* Child(const json& node, const std::string& name) {
  for (const json& c : node["children"])
    if (c["name"] == name) return &c;
  return nullptr;
}

// Searches root entries of the dump's "canvases" list, whose order the tests also read as drawing
// order, bottom first. Gives nullptr when no canvas has the name.
const json* CanvasNamed(const json& dump, const std::string& name) {
  for (const json& c : dump["canvases"])
    if (c["name"] == name) return &c;
  return nullptr;
}
}  // namespace

TEST(PackageProgramTest, AHeadlessRunStoresTheServersSettingsEncipheredAndDumpsTheRootsCanvas) {
  vktest::TempDir dir;
  const auto data = dir / "data", log = dir / "log.txt", dump = dir / "ui.json";
  // 600 frames leave the start-up time to fetch the server's status and apply the settings, which
  // the log lines below and the stored copy depend on.
  auto run = RunProgram({"--headless", "--frames", "600", "--data-dir", data.string(), "--log", log.string(),
                         "--dump-ui", dump.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "");  // nothing of the package on the terminal
  const std::string lines = Read(log);
  EXPECT_EQ(Count(lines, "Package: root registered"), 1) << lines;
  // The run stays in its first level. Only a later level load raises the event, so a count above
  // zero would mean the first load was taken for a finished level.
  EXPECT_EQ(Count(lines, "Package: level completed or failed"), 0) << lines;
  EXPECT_EQ(Count(lines, "GET /api/ServerStatus/status 200"), 1) << lines;
  EXPECT_EQ(Count(lines, "Package: server configuration applied, settings version 1"), 1) << lines;

  // The device's copy, read as the package reads it, with the deployment's pass phrase.
  {
    auto config = network::NetworkConfig::Load();
    ASSERT_TRUE(config);
    // The settings are in place before anything is read, because the stored copy can only be
    // deciphered with the pass phrase they carry. Declared before the engine, they also outlive it
    // when the block ends.
    testsupport::ScopedNetworkSettings settings(*config);
    engine::TestEngine engine;
    // Opens the directory the program wrote. RunProgram has already returned an exit code, so the
    // stores are read after that process has ended.
    ASSERT_TRUE(engine::Stores::Open(data));
    const std::string raw = engine::Stores::Prefs().GetString("gameSettings");
    // An empty string would also lack "MIN_REWARD", so without this check the next expectation
    // would pass when nothing was stored at all.
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw.find("MIN_REWARD"), std::string::npos);  // enciphered, not plain JSON
    auto stored = network::GameSettings::GetSaved();
    ASSERT_TRUE(stored);
    // The same version the log line above reports as applied, which ties the stored copy to this
    // run's reply.
    EXPECT_EQ(stored->Version, 1);
    EXPECT_EQ(stored->MIN_REWARD, 25);
  }

  json ui = json::parse(Read(dump));
  // Stops the test here because the next line indexes the first canvas. Two is the least possible:
  // the game's own and the package's.
  ASSERT_GE(ui["canvases"].size(), 2u);
  EXPECT_NE(ui["canvases"][0]["name"], "PackageCanvas");  // the game's canvas stays the bottom one
  const json* canvas = CanvasNamed(ui, "PackageCanvas");
  ASSERT_NE(canvas, nullptr) << ui.dump(1);
  // Over the game's: only the web view's own band, an overlay like a device's web view, may
  // come after it.
  bool after = false;
  // The flag is set after the check, so the package's canvas is not compared with itself. For the
  // game's canvas, PackageCanvas, WebViewObject, the first two pass unchecked and only the third
  // must have the web view's name.
  for (const json& c : ui["canvases"]) {
    if (after) {
      EXPECT_EQ(c["name"], "WebViewObject");
    }
    if (c["name"] == "PackageCanvas") after = true;
  }
  const json* energy = Child(*canvas, "EnergyText");
  ASSERT_NE(energy, nullptr);
  EXPECT_EQ((*energy)["text"], "20/20");
  const json* holder = Child(*canvas, "PopupManager");
  ASSERT_NE(holder, nullptr);
  const json* popup = Child(*holder, "Popup");
  ASSERT_NE(popup, nullptr);
  // The dump lists inactive objects too, so a hidden popup is found and its flag read; being
  // absent from the dump would be a different failure, caught above.
  EXPECT_FALSE((*popup)["activeInHierarchy"].get<bool>());
}

TEST(PackageProgramTest, AnAutoplayRunRaisesTheLevelEventOnceForEveryLevelLoadButTheFirst) {
  vktest::TempDir dir;
  const auto data = dir / "data", log = dir / "log.txt";
  auto run = RunProgram({"--headless", "--autoplay", "--levels", "3", "--seed", "2", "--data-dir", data.string(),
                         "--log", log.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The autoplay prints a line for each attempt on the terminal, so --levels 3 must give exactly
  // three, whether an attempt was won or lost.
  EXPECT_EQ(Count(run.output, "attempt "), 3) << run.output;
  const std::string lines = Read(log);
  // The text stops before the level's number, so placings in every level are counted together.
  const int placed = Count(lines, "Package: keeper placed in Level");
  // Three attempts load the first level and one more after each of the first two, which makes 3. A
  // load after the third attempt as well makes 4.
  EXPECT_GE(placed, 3) << lines;  // the first level and one per finished attempt but maybe the last
  EXPECT_EQ(Count(lines, "Package: root registered"), 1) << lines;
  // The first placing registers the root and each later one raises the event: 3 placings give 2
  // raises, 4 give 3. Comparing with the count keeps the test right for either ending of the run.
  EXPECT_EQ(Count(lines, "Package: level completed or failed"), placed - 1) << lines;
  // The copies destroyed unwoken never started: one configuration fetch in the run.
  EXPECT_EQ(Count(lines, "GET /api/ServerStatus/status"), 1) << lines;
  // Each raise follows its own level's placing, never the first.
  EXPECT_LT(lines.find("Package: root registered"), lines.find("Package: level completed or failed"));
}

TEST(PackageProgramTest, TheDebugPopupShowsOverTheLobbyInAScreenshot) {
  vktest::TempDir dir;
  const auto data = dir / "data", shot = dir / "popup.png", dump = dir / "ui.json";
  auto run = RunProgram({"--screenshot", shot.string(), "--debug-view", "popup-info", "--data-dir", data.string(),
                         "--dump-ui", dump.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string png = Read(shot);
  // A PNG file opens with an eight-byte signature whose second to fourth bytes are the letters
  // "PNG". The size check also keeps substr from throwing on an empty file.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  json ui = json::parse(Read(dump));
  const json* canvas = CanvasNamed(ui, "PackageCanvas");
  ASSERT_NE(canvas, nullptr);
  const json* popup = Child(*Child(*canvas, "PopupManager"), "Popup");
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE((*popup)["activeInHierarchy"].get<bool>());
  EXPECT_NE(ui.dump().find("Test popup"), std::string::npos);
  // The lobby is under it.
  EXPECT_NE(ui["canvases"][0].dump().find("START"), std::string::npos);

  // An unknown page name must be refused with exit code 2 and a message listing the accepted
  // names. The fragment checked is the start of that list, so reordering the first names breaks
  // this test.
  auto refused = RunProgram({"--headless", "--frames", "1", "--debug-view", "sideways", "--data-dir", data.string()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.output.find("--debug-view takes popup-rating, popup-info, popup-question, sign-in"), std::string::npos) << refused.output;
}

TEST(PackageProgramTest, TwoStartsTenHoursApartLeaveOneComeBackReminderDueAfterTheSecond) {
  vktest::TempDir dir;
  const auto data = dir / "data";
  // Two separate processes share one data directory, the second with its clock 36000 seconds, or
  // ten hours, ahead. What the first start scheduled reaches the second only through the files.
  for (const char* offset : {"0", "36000"}) {
    auto run = RunProgram({"--headless", "--frames", "60", "--clock-offset", offset, "--data-dir", data.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  // Rebuilds the second run's clock from this process's own. It is taken after that run has ended,
  // so it is late by the time the run took after scheduling.
  const auto secondStartMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch() + std::chrono::hours(10))
                                 .count();
  json kept = json::parse(Read(data / "local-notifications.json"));
  ASSERT_EQ(kept["notifications"].size(), 1u) << kept.dump(1);
  const json& reminder = kept["notifications"][0];
  EXPECT_EQ(reminder["title"], "We miss you!");
  EXPECT_EQ(reminder["id"], 2);  // the first start's was cancelled, its identifier not reused
  // The reminder repeats daily: 86,400,000 ms.
  EXPECT_EQ(reminder["repeatMs"], 24 * 3600 * 1000);
  const std::int64_t due = reminder["dueUnixMs"].get<std::int64_t>();
  // Due 25 hours after the second start, 90,000,000 ms, give or take a minute for the run's own
  // length. A reminder left from the first start would be due only 15 hours after the second and
  // fail here.
  EXPECT_NEAR(static_cast<double>(due - secondStartMs), 25.0 * 3600 * 1000, 60'000.0);
}

TEST(PackageProgramTest, TheSmallMenuIsHiddenDuringPlayAndShownOnTheNextLobby) {
  struct Case {
    const char* name;
    // The arguments that decide where the run stops, appended to those both cases share.
    std::vector<std::string> end;
    bool shown;
  };
  // With the same seed, 400 frames stop while a level is being played, and one finished level
  // stops on the lobby that follows it.
  const Case cases[] = {{"during play", {"--frames", "400"}, false}, {"on the next lobby", {"--levels", "1"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so neither run sees an account or progress left by the other.
    vktest::TempDir dir;
    const auto data = dir / "data", dump = dir / "ui.json";
    std::vector<std::string> args = {"--headless", "--autoplay", "--seed", "1", "--data-dir", data.string(),
                                     "--dump-ui", dump.string()};
    args.insert(args.end(), c.end.begin(), c.end.end());
    auto run = RunProgram(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    json ui = json::parse(Read(dump));
    const json* canvas = CanvasNamed(ui, "PackageCanvas");
    ASSERT_NE(canvas, nullptr);
    const json* menu = Child(*canvas, "SmallMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ((*menu)["activeInHierarchy"].get<bool>(), c.shown);
    // A new guest: Get Started only.
    const json* getStarted = Child(*menu, "GetStartedButton");
    ASSERT_NE(getStarted, nullptr);
    // activeInHierarchy also needs every parent active, so during play the button reads false
    // merely because its menu is hidden.
    EXPECT_EQ((*getStarted)["activeInHierarchy"].get<bool>(), c.shown);
    // False in both cases for different reasons: during play the whole menu is hidden, on the
    // lobby a guest does not get this button.
    EXPECT_FALSE((*Child(*menu, "MenuButton"))["activeInHierarchy"].get<bool>());
  }
}

TEST(PackageProgramTest, TheMoreGamesPageListsTheServersGamesAndTheEmbeddedServerKeepsItsPort) {
  vktest::TempDir dir;
  const auto data = dir / "data", dump = dir / "ui.json", log = dir / "log.txt";
  auto first = RunProgram({"--headless", "--frames", "400", "--debug-view", "more-games", "--data-dir", data.string(),
                           "--dump-ui", dump.string()});
  ASSERT_EQ(first.exitCode, 0) << first.output;
  json ui = json::parse(Read(dump));
  const json* canvas = CanvasNamed(ui, "PackageCanvas");
  ASSERT_NE(canvas, nullptr);
  const json* page = Child(*Child(*canvas, "MoreGames"), "MoreGamesPage");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE((*page)["activeInHierarchy"].get<bool>());
  for (const char* name : {"Skyforge Tycoon", "Tile Crush Saga", "Pixel Pets", "Road Rush 3D"})
    EXPECT_NE(ui.dump().find(name), std::string::npos) << name;
  // The embedded server's port as kept in the data directory. The text ends with one character
  // after the digits, which the log check further down cuts off.
  const std::string port = Read(data / "server" / "port");
  ASSERT_FALSE(port.empty());

  // The next run takes the same port, so the icons stored under their addresses are found
  // and none is downloaded again.
  auto second = RunProgram({"--headless", "--frames", "400", "--debug-view", "more-games", "--data-dir", data.string(),
                            "--log", log.string()});
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(Read(data / "server" / "port"), port);
  const std::string lines = Read(log);
  // The last character of the port text is dropped before the slash is added: "8443" with its line
  // end becomes "8443/".
  EXPECT_NE(lines.find("server: listening on https://127.0.0.1:" + port.substr(0, port.size() - 1) + "/"),
            std::string::npos)
      << lines;
  EXPECT_EQ(Count(lines, "GET /assets/images/gameicons/"), 0) << lines;
}

TEST(PackageProgramTest, TheDebugPagesOpenTheOfferWallAndTheCashOutPage) {
  vktest::TempDir dir;
  const auto data = dir / "data", dump = dir / "ui.json";
  // The offer wall of the survey stand-in, once the start-up's settings started the surveys.
  auto wall = RunProgram({"--headless", "--frames", "240", "--debug-view", "offerwall", "--data-dir", data.string(),
                          "--dump-ui", dump.string()});
  ASSERT_EQ(wall.exitCode, 0) << wall.output;
  json ui = json::parse(Read(dump));
  const json* canvas = CanvasNamed(ui, "PackageCanvas");
  ASSERT_NE(canvas, nullptr);
  const json* shown = Child(*Child(*canvas, "OfferWall"), "Wall");
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE((*shown)["activeInHierarchy"].get<bool>());
  EXPECT_NE(ui.dump().find("Your gaming habits"), std::string::npos);
  EXPECT_TRUE((*Child(*canvas, "SurveyOfferButton"))["activeInHierarchy"].get<bool>());

  // The cash-out page over sample replies: the pending card and the history rows.
  auto page = RunProgram({"--headless", "--frames", "120", "--debug-view", "cashout-sample", "--data-dir", data.string(),
                          "--dump-ui", dump.string()});
  ASSERT_EQ(page.exitCode, 0) << page.output;
  const std::string text = Read(dump);
  // Amounts are searched for as the page prints them, so a change in decimals, digit grouping or
  // currency position fails here too.
  EXPECT_NE(text.find("0.00012346 BTC"), std::string::npos);
  EXPECT_NE(text.find("1,234.50 USD"), std::string::npos);
  EXPECT_NE(text.find("25000"), std::string::npos);

  auto refused = RunProgram({"--headless", "--frames", "1", "--debug-view", "shop", "--data-dir", data.string()});
  EXPECT_EQ(refused.exitCode, 2);
  // Checks a middle stretch of the list of accepted names; other tests check its start and its
  // end. A new page put inside this stretch has to be added here.
  EXPECT_NE(refused.output.find("cashout-sample, account, delete-account"), std::string::npos)
      << refused.output;
}

TEST(PackageProgramTest, TheAutoplayTakesOneSurveyFromTheOfferWallWhenAsked) {
  vktest::TempDir dir;
  const auto data = dir / "data";
  auto run = RunProgram({"--headless", "--autoplay", "--levels", "1", "--seed", "1", "--autoplay-survey", "--data-dir",
                         data.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Count(run.output, "survey: took \"Your gaming habits\" for 150 points"), 1) << run.output;
  EXPECT_EQ(Count(run.output, "attempt "), 1) << run.output;
  // The same level and seed without --autoplay-survey, in a directory of its own so the survey
  // taken above leaves no trace in it. No survey line may appear, which shows the option alone
  // causes it.
  auto plain = RunProgram({"--headless", "--autoplay", "--levels", "1", "--seed", "1", "--data-dir", (dir / "plain").string()});
  EXPECT_EQ(Count(plain.output, "survey:"), 0) << plain.output;
}

namespace {
// A signed-in account in the device's stores, written as the package writes it.
void SeedAccount(const std::filesystem::path& data, const wire::User& user) {
  // The ASSERT macros need a function returning void, and a failed one leaves only this helper,
  // not the test that called it.
  auto config = network::NetworkConfig::Load();
  ASSERT_TRUE(config);
  // Must be in force before the account is saved, so that the program, which runs with the same
  // deployment settings, can read it back.
  testsupport::ScopedNetworkSettings settings(*config);
  engine::TestEngine engine;
  ASSERT_TRUE(engine::Stores::Open(data));
  ASSERT_TRUE(network::AccountManager::saveLocalAccountData(user));
}

// With VK_SHOTS_DIR set, a screenshot is kept there for people to look at.
void KeepShot(const std::filesystem::path& shot) {
  if (const char* dir = std::getenv("VK_SHOTS_DIR")) {
    // The error code overloads report a failure instead of throwing, and the code is not looked
    // at, so a directory that cannot be written costs the picture but does not fail the test.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::copy_file(shot, std::filesystem::path(dir) / shot.filename(),
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
}
}  // namespace

TEST(PackageProgramTest, TheDebugMenuShowsTheProfileOfASignedInAccountAndTheSharePanel) {
  vktest::TempDir dir;
  const auto data = dir / "data";
  // The values come back in the checks: the e-mail address, the user name and the inviter with "@"
  // in front, and the user name again as the invitation's ref parameter.
  wire::User sam;
  sam.Email = "sam@vorlakin.test";
  sam.Username = "samwise";
  sam.InvitedBy = "frodo_b";
  sam.NumberOfRefferals = 3;
  sam.currentLoginProvider = "email";
  for (const char* page : {"profile", "share", "sheet"}) {
    SCOPED_TRACE(page);
    // The stand-in server does not know this account, so a run's silent sign-in may end it:
    // each run starts from the same saved account.
    SeedAccount(data, sam);
    // Named after the page, so the three screenshots keep separate names when KeepShot copies them
    // into one directory.
    const auto shot = dir / (std::string(page) + ".png"), dump = dir / (std::string(page) + ".json");
    auto run = RunProgram({"--screenshot", shot.string(), "--debug-view", page, "--data-dir", data.string(),
                           "--dump-ui", dump.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Read(shot).substr(1, 3), "PNG");
    KeepShot(shot);
    json ui = json::parse(Read(dump));
    const json* canvas = CanvasNamed(ui, "PackageCanvas");
    ASSERT_NE(canvas, nullptr);
    const json* menu = Child(*canvas, "MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE((*menu)["activeInHierarchy"].get<bool>());
    // Only the menu's own subtree is searched, so a name printed on the share panel or the share
    // sheet cannot satisfy these checks.
    const std::string shown = menu->dump();
    EXPECT_NE(shown.find("sam@vorlakin.test"), std::string::npos);
    EXPECT_NE(shown.find("@samwise"), std::string::npos);
    EXPECT_NE(shown.find("@frodo_b"), std::string::npos);
    const json* share = Child(*Child(*canvas, "ShareController"), "SharePanel");
    ASSERT_NE(share, nullptr);
    EXPECT_EQ((*share)["activeInHierarchy"].get<bool>(), std::string(page) == "share");
    // Sharing closes the panel and shows the desktop's share sheet with the invitation.
    const json* sheet = CanvasNamed(ui, "ShareSheet");
    // Checked in both directions: the sheet must exist for "sheet" and must be absent for
    // "profile" and "share", where the pointer is rightly null.
    ASSERT_EQ(sheet != nullptr, std::string(page) == "sheet");
    if (sheet) {
      EXPECT_NE(sheet->dump().find("Earn more together!"), std::string::npos);
      EXPECT_NE(sheet->dump().find("?ref=samwise"), std::string::npos);
    }
  }
  auto refused = RunProgram({"--headless", "--frames", "1", "--debug-view", "sideways", "--data-dir", data.string()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.output.find("profile, share, sheet, more-games or webad"), std::string::npos) << refused.output;
}

TEST(PackageProgramTest, TheAccountDebugPagesOpenNothingForAGuestAndSaySo) {
  vktest::TempDir dir;
  const auto data = dir / "data", log = dir / "log.txt", dump = dir / "ui.json";
  for (const char* page : {"account", "delete-account", "verify-email"}) {
    SCOPED_TRACE(page);
    auto run = RunProgram({"--headless", "--frames", "600", "--debug-view", page, "--data-dir", data.string(), "--log",
                           log.string(), "--dump-ui", dump.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The option's name is part of the text searched for, so the line for "delete-account" cannot
    // pass for the one for "account", even though the runs share a log path.
    EXPECT_NE(Read(log).find(std::string("--debug-view ") + page + ": no saved account"), std::string::npos);
    const std::string ui = Read(dump);
    // Shows only that the account page exists in the tree; the log line above is what tells that
    // it was not opened.
    EXPECT_NE(ui.find("PackageCanvas/AccountPages/AccountPage"), std::string::npos);
  }
  // Unlike the three pages above, resetting a password needs no saved account, so for the same
  // guest this page does open.
  auto reset = RunProgram({"--headless", "--frames", "600", "--debug-view", "reset-password", "--data-dir", data.string(),
                           "--dump-ui", dump.string()});
  ASSERT_EQ(reset.exitCode, 0) << reset.output;
  json ui = json::parse(Read(dump));
  const json* canvas = CanvasNamed(ui, "PackageCanvas");
  ASSERT_NE(canvas, nullptr);
  const json* forgot = Child(*Child(*canvas, "AuthPages"), "ForgotPasswordPage");
  ASSERT_NE(forgot, nullptr);
  EXPECT_TRUE((*forgot)["activeInHierarchy"].get<bool>());
}
