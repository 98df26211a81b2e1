/*
 * Builds a row of buttons inside the menu's scroll content, plus an account button inside the
 * signed-in profile. Entry makes each button and gives it the click feedback and an action, and
 * the actions look up their target when pressed. AddMainMenuEntries also hands the plain
 * more-games entry and the survey entry to their controllers, when given, and BonusEntryFollower
 * then keeps the bonus entry in step with the plain one.
 */
#include "network/screens/MainMenuEntries.h"

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "network/ads/SurveyController.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/MainMenuUIController.h"
#include "network/screens/MoreGamesBonusController.h"
#include "network/screens/MoreGamesView.h"
#include "network/screens/PackageUiParts.h"
#include "network/screens/SurveysAndCashOut.h"

namespace network {

namespace {

// The bonus entry stands in for the plain one: the bonus set-up hides the plain entry while the
// bonus is offered and sign-out shows it again, and the bonus entry follows.
class BonusEntryFollower : public engine::Component {
 public:
  engine::Ref<engine::GameObject> plain, bonus;
  void OnEnable() override { Follow(); }
  void OnUpdate() override { Follow(); }

 private:
  // Acts only when both entries are in the same state: both shown hides the bonus entry, both
  // hidden shows it. Already opposite states are left alone, so the per-frame call normally
  // changes nothing.
  void Follow() {
    engine::GameObject* p = plain.Get();
    engine::GameObject* b = bonus.Get();
    if (p && b && b->activeSelf() == p->activeSelf()) b->SetActive(!p->activeSelf());
  }
};

engine::GameObject* Entry(const std::string& name, engine::Transform* parent, const std::string& label, engine::Color color,
                          HapticAndSoundController& switches, std::function<void()> action) {
  engine::GameObject* go = engine::Ui::CreateElement(name, parent);
  engine::Button* button = ui::AddButton(go, label, color, 34);
  button->onClick.AddPersistentCall(&switches, &HapticAndSoundController::PerformSoundAndHaptic);
  button->onClick.AddListener(std::move(action));
  return go;
}

// A page of the root, found when the entry is pressed (the root may have lost it since).
std::function<void()> OnRoot(engine::GameObject& root, bool (*open)(engine::GameObject&)) {
  engine::Ref<engine::GameObject> at(&root);
  return [at, open] {
    if (engine::GameObject* r = at.Get()) open(*r);
  };
}

// Gives the sibling index just behind the named child, or -1 when there is none. In the page made
// by BuildMainMenu, InviteRow is the fifth child, index 4, so the result is 5.
int IndexAfter(engine::Transform& content, const std::string& name) {
  for (engine::Transform* child : content.children())
    if (child->gameObject().name == name) return child->GetSiblingIndex() + 1;
  return -1;
}

}  // namespace

MainMenuEntries AddMainMenuEntries(engine::GameObject& root, MainMenuUIController& page, HapticAndSoundController& switches,
                                   MoreGamesBonusController* bonus, SurveyController* surveys) {
  MainMenuEntries out;
  engine::RectTransform* content = page.rootScrollVerticalLayout.Get();
  // Without the scroll content nothing is built: every pointer in the result stays null and
  // neither controller is touched.
  if (!content) return out;
  engine::Transform* c = &content->gameObject()->transform();

  out.row = engine::Ui::CreateElement(main_menu::kEntriesRow, c);
  ui::SetHeight(out.row, 110);
  ui::AddLine(out.row, 12);
  if (int at = IndexAfter(*c, "InviteRow"); at >= 0) out.row->transform().SetSiblingIndex(at);
  engine::Transform* r = &out.row->transform();

  out.moreGames = Entry(main_menu::kMoreGames, r, "MORE GAMES", ui::kBlue, switches, [] { MoreGamesView::Open(); });
  out.moreGamesBonus =
      Entry(main_menu::kMoreGamesBonus, r, "MORE GAMES BONUS", ui::kGold, switches, [] { MoreGamesView::Open(); });
  out.moreGamesBonus->SetActive(false);
  // Placed on the row, since either entry may be the inactive one. Its refs are set after it is
  // added; until then Follow finds null and does nothing.
  auto* follower = out.row->AddComponent<BonusEntryFollower>();
  follower->plain = out.moreGames;
  follower->bonus = out.moreGamesBonus;
  if (bonus) bonus->MoreGamesMenuItem = out.moreGames;

  out.cashOut = Entry(main_menu::kCashOut, r, "CASH OUT", ui::kGreen, switches, OnRoot(root, &OpenCashOutPage));

  out.surveys = Entry(main_menu::kSurveys, r, "PAID SURVEYS", engine::Color{0.55f, 0.35f, 0.85f, 1}, switches,
                      OnRoot(root, &OpenOfferWall));
  // Takes over the displays' current state, as the entry joins the list only on the next line.
  // Without a survey controller it stays hidden.
  out.surveys->SetActive(surveys && surveys->areDisplaysEnabled);
  if (surveys) surveys->surveyOfferDisplays.push_back(engine::Ref<engine::GameObject>(out.surveys));

  // The signed-in profile's way to the account page (verification, sign-out), beside the
  // guests' sign-in entry, which opens the same pages.
  if (engine::GameObject* profile = page.signedUpProfile.Get()) {
    // A child of the profile, so it is hidden along with it for guests. Without a profile,
    // out.account stays null.
    engine::GameObject* holder = engine::Ui::CreateElement("AccountRow", &profile->transform());
    ui::SetHeight(holder, 90);
    ui::AddLine(holder, 0);
    engine::Ref<MainMenuUIController> self(&page);
    out.account = Entry(main_menu::kAccount, &holder->transform(), "ACCOUNT", ui::kGrey, switches, [self] {
      if (MainMenuUIController* p = self.Get()) p->OpenSignIn();
    });
  }
  return out;
}

}  // namespace network
