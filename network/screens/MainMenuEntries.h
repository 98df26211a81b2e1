// The main menu's ways to the package's other pages, added once those pages exist on the root:
// a row with the more-games list (its plain entry, or the bonus entry while the connect bonus
// is set up), the cash-out page and the paid surveys (one of the survey offer displays, so it
// shows only while a survey may be taken), and in the signed-in profile the account entry
// that opens the sign-in pages' account page. The pages check their own gates when opened.
#pragma once

namespace engine {
class GameObject;
}  // namespace engine

namespace network {

class HapticAndSoundController;
class MainMenuUIController;
class MoreGamesBonusController;
class SurveyController;

// Names of the entries' objects, for tests and the autoplay.
namespace main_menu {
inline constexpr const char* kEntriesRow = "MenuEntriesRow";
inline constexpr const char* kMoreGames = "MoreGamesMenuItem";
inline constexpr const char* kMoreGamesBonus = "MoreGamesBonusMenuItem";
inline constexpr const char* kCashOut = "CashOutMenuItem";
inline constexpr const char* kSurveys = "SurveysMenuItem";
inline constexpr const char* kSignIn = "MenuSignInButton";
inline constexpr const char* kAccount = "MenuAccountButton";
}  // namespace main_menu

struct MainMenuEntries {
  engine::GameObject* row = nullptr;
  engine::GameObject* moreGames = nullptr;
  engine::GameObject* moreGamesBonus = nullptr;
  engine::GameObject* cashOut = nullptr;
  engine::GameObject* surveys = nullptr;
  engine::GameObject* account = nullptr;
};

// root is the package's root (the pages are found under it when an entry is pressed); the row
// goes after the page's invite row. bonus takes the plain entry as its MoreGamesMenuItem and
// surveys the survey entry as an offer display; either may be null.
MainMenuEntries AddMainMenuEntries(engine::GameObject& root, MainMenuUIController& page, HapticAndSoundController& switches,
                                   MoreGamesBonusController* bonus, SurveyController* surveys);

}  // namespace network
