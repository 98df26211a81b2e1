// The earning-network package in the program: the device services it needs (the local
// notifications kept in the data directory), its root placed with a keeper in every level
// scene once the installer has built it, and the debug popup shown over the lobby.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/CommandLine.h"
#include "engine/Engine.h"
#include "network/screens/PopupTypes.h"

namespace app {

// --debug-view VIEW and --autoplay-survey.
void AddPackageOptions(engine::CommandLine& commandLine);
// "rating", "info" or "question"; nothing for anything else.
std::optional<network::PopupType> DebugPopupType(const std::string& name);

// The local-notification stand-in, kept in the data directory the stores were opened in, so a
// later run sees what this one scheduled. Call after the stores are opened.
void InstallDeviceServices();
// For this run: the root's template and the level-scene hook that places the keeper and an
// inactive root in every level scene, after the installer; with --debug-view, that view opened
// once its parts are ready. False, with the reason in error, for a view it does not know.
bool InstallPackage(engine::Engine& engine, const engine::CommandLine& commandLine, std::string& error);
// Runs next once the autoplay's survey round (--autoplay --autoplay-survey) is over, at once
// when there is none.
void AfterSurveyRound(std::function<void()> next);
// Opens the main menu's profile page, for "share" its share panel, and for "sheet" shares from
// it (the share sheet shows), on the registered root; false while there is no root yet.
bool ShowDebugMenu(const std::string& page);
// Shows the test popup of a type on the registered root; false while there is no root yet.
bool ShowDebugPopup(network::PopupType type);
// Opens "sign-in" or "sign-up" on the registered root once its start has run; false before.
bool ShowDebugPage(const std::string& page);
// The saved account's pages for --debug-view (account, delete-account, reset-password,
// verify-email); true once opened, or once there is no account to open them for.
bool ShowAccountDebugPage(const std::string& page);
// Opens the web-ad panel on the registered root; false while there is no root or no server
// settings yet.
bool ShowDebugWebAd();
// The views --debug-view opens: each a name and an opener that is called every frame until it
// answers true (done, or nothing to open and said so).
struct DebugView {
  std::string name;
  std::function<bool()> open;
};
std::vector<DebugView> DebugViews();
// "popup-rating, popup-info, ... or webad", for the option's error.
std::string DebugViewNames();

}  // namespace app
