#include "autoplay/AutoplayBot.h"

#include <cstdio>

#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/camera/Viewport.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "game/installer/GameInstaller.h"
#include "game/installer/GameManager.h"
#include "game/level/coins/ButtonUpgrade.h"
#include "game/screens/FailWindow.h"
#include "game/screens/GameCompleteWindow.h"
#include "game/screens/LobbyWindow.h"
#include "game/screens/TutorialWindow.h"
#include "game/screens/UIManager.h"
#include "game/skins/ButtonSkin.h"
#include "game/skins/ShopWindow.h"
#include "game/skins/SkinController.h"
#include "network/ads/AAdsController.h"
#include "network/screens/NotificationUIController.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "network/screens/PopupManager.h"
#include "network/screens/SmallMenuUIController.h"
#include "sdk/ads/AdScreenPanel.h"

namespace autoplay {

using engine::Vec2;

std::string AttemptResult::Line() const {
  char line[128];
  std::snprintf(line, sizeof line, "level %d %s shots %d destroyed %.3f coins %d", level, won ? "won" : "failed",
                shots, static_cast<double>(destroyed), coins);
  return line;
}

namespace {
bool Usable(const engine::Ref<engine::Button>& ref) {
  engine::Button* b = ref.Get();
  return b && b->gameObject()->activeInHierarchy() && b->IsInteractable();
}
bool Click(const engine::Ref<engine::Button>& ref) {
  return Usable(ref) && engine::UiTree::Click(*ref->gameObject());
}
}  // namespace

void AutoplayBot::OnCreate() {
  rng_.seed(seed);
  planner_.emplace(seed);
}

Vec2 AutoplayBot::PlayPoint() const {
  Vec2 size = engine::Viewport::Size();
  std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
  auto& rng = const_cast<std::mt19937&>(rng_);
  return {size.x * (0.5f + jitter(rng)), size.y * (0.45f + jitter(rng))};
}

void AutoplayBot::OnUpdate() {
  if (finished_) return;
  if (WatchAd()) return;
  if (phase_ != Phase::Idle) {
    StepGesture();
    return;
  }
  if (cooldown_ > 0) {
    --cooldown_;
    return;
  }
  // The level's installer is looked up only once the last one is gone: a search walks every
  // object of the scene, thousands of voxels.
  game::GameInstaller* level = level_.Get();
  if (!level) level = engine::FindFirstComponent<game::GameInstaller>();
  if (!level || !level->Build().Built() || !level->Build().Manager()) return;
  if (level_.Get() != level) {
    // A new level scene, a restart too: what the planner learnt was of the scene before.
    planner_->Forget();
    level_ = level;
    lastTarget_.reset();
    shopVisited_ = false;
    upgradesTried_ = 0;
    lastState_ = game::GameState::None;
  }
  game::GameState state = level->Build().Manager()->CurrentState();
  if (PackagePrompts(state)) return;
  if (state != lastState_) {
    lastState_ = state;
    cooldown_ = 12;  // a person takes a moment to look at a new screen
    return;
  }
  switch (state) {
    case game::GameState::Setup: Lobby(*level); break;
    case game::GameState::Tutorial: Tutorial(*level); break;
    case game::GameState::GameLoop: Play(*level); break;
    case game::GameState::GameFail: Result(*level, false); break;
    case game::GameState::GameComplete: Result(*level, true); break;
    default: break;
  }
}

namespace {
bool PanelUp(engine::GameObject* go) {
  if (!go || !go->activeInHierarchy()) return false;
  auto* panel = go->GetComponent<engine::AnimatedPanel>();
  return !panel || panel->isShown() || panel->isAnimating();
}
bool PanelSettled(engine::GameObject* go) {
  auto* panel = go ? go->GetComponent<engine::AnimatedPanel>() : nullptr;
  return !panel || !panel->isAnimating();
}
}  // namespace

const AutoplayBot::PackageParts* AutoplayBot::Package() {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root || !root->activeInHierarchy()) return nullptr;
  if (package_.root.Get() != root) {
    package_.root = root;
    package_.popup = root->GetComponentInChildren<network::PopupManager>(true);
    package_.offline = engine::UiTree::Find(*root, "CheckInternetPanel");
    package_.howTo = engine::UiTree::Find(*root, "HowToPopup");
    package_.bonusPopIn = engine::UiTree::Find(*root, "MoreGamesBonusPopIn");
    package_.page = root->GetComponentInChildren<network::NotificationUIController>(true);
    package_.webAd = network::AAdsController::Find();
  }
  return &package_;
}

bool AutoplayBot::PackagePrompts(game::GameState state) {
  const PackageParts* parts = Package();
  if (!parts) return false;
  engine::GameObject* root = parts->root.Get();
  // A popup covers everything: a person answers it before anything else.
  if (auto* popup = parts->popup.Get(); popup && popup->isShown()) {
    if (!PanelSettled(popup->animationManager.Get() ? popup->animationManager->gameObject() : nullptr)) return true;
    engine::GameObject* answer =
        popup->shownType() == network::PopupType::Rating ? popup->BUTTON_LATER.Get() : popup->BUTTON_OK.Get();
    if (answer && answer->activeInHierarchy()) engine::UiTree::Click(*answer);
    cooldown_ = 12;
    return true;
  }
  // Offline, a person taps TRY AGAIN until the connection is back.
  if (engine::GameObject* offline = parts->offline.Get(); offline && offline->activeInHierarchy()) {
    if (engine::GameObject* retry = engine::UiTree::Find(*offline, "TryAgainButton"); retry && retry->activeInHierarchy())
      engine::UiTree::Click(*retry);
    cooldown_ = 60;
    return true;
  }
  if (engine::GameObject* howTo = parts->howTo.Get(); PanelUp(howTo)) {
    if (PanelSettled(howTo))
      if (engine::GameObject* close = engine::UiTree::Find(*howTo, "HowToClose")) engine::UiTree::Click(*close);
    cooldown_ = 12;
    return true;
  }
  // A signed-in player's lobby may offer the connect bonus in a pop-in over it: a person closes it.
  if (engine::GameObject* popIn = parts->bonusPopIn.Get(); PanelUp(popIn)) {
    if (PanelSettled(popIn))
      if (engine::GameObject* close = engine::UiTree::Find(*popIn, "CloseBonusPopIn")) engine::UiTree::Click(*close);
    cooldown_ = 12;
    return true;
  }
  auto* page = parts->page.Get();
  if (!page) return false;
  if (page->CardsRunning()) {
    if (!cardShot_ && page->ImportantNotificationPanel && PanelSettled(page->ImportantNotificationPanel->gameObject())) {
      cardShot_ = true;
      if (onMoment) onMoment("card");
    }
    // A card over the lobby may sit on its buttons; in play it is out of the way.
    if (state == game::GameState::Setup) return true;
  }
  if (!lookAtNotifications || state != game::GameState::Setup || pageLook_ >= 3 || phase_ != Phase::Idle) return false;
  engine::GameObject* pageObject = page->notificationsPage ? page->notificationsPage->gameObject() : nullptr;
  if (!pageObject) return false;
  switch (pageLook_) {
    case 0:
      if (page->notificationsDisplayList.empty()) {
        // The server's notifications come with the start's configuration reply, in real time:
        // asked to look at them, a person waits for them in the lobby (a slow build of the
        // program may play its first attempt before the reply), for at most kListWait.
        const auto now = std::chrono::steady_clock::now();
        if (listWaitStart_ == std::chrono::steady_clock::time_point{}) listWaitStart_ = now;
        return now - listWaitStart_ < kListWait;
      }
      if (auto* menu = root->GetComponentInChildren<network::SmallMenuUIController>()) {
        engine::GameObject* button = menu->notificationButton.Get();
        engine::GameObject* getStarted = menu->GetStartedButton.Get();
        if (button && button->activeInHierarchy()) {
          engine::UiTree::Click(*button);
          pageLook_ = 1;
        } else if (getStarted && getStarted->activeInHierarchy()) {
          engine::UiTree::Click(*getStarted);  // a new guest's menu shows the other buttons after it
          cooldown_ = 12;
          return true;
        }
      }
      return pageLook_ == 1;
    case 1:
      if (!PanelUp(pageObject) || !PanelSettled(pageObject)) return true;
      pageLook_ = 2;
      if (onMoment) onMoment("notifications");
      cooldown_ = 5;
      return true;
    default:
      if (engine::GameObject* close = engine::UiTree::Find(*pageObject, "NotificationsClose")) engine::UiTree::Click(*close);
      pageLook_ = 3;
      cooldown_ = 30;
      return true;
  }
}

void AutoplayBot::Lobby(game::GameInstaller& level) {
  if (leaving_) {
    finished_ = true;
    engine::Platform::RequestQuit();
    return;
  }
  if (!lobbyShot_) {
    lobbyShot_ = true;
    if (onMoment) onMoment("lobby");
  }
  game::UIManager* ui = level.Build().Ui();
  game::SkinController* skins = level.Build().Skins();
  cooldown_ = 12;
  if (auto* shop = dynamic_cast<game::ShopWindow*>(ui->ActiveWindow())) {
    // The most advanced unlocked skin, if it is not the one in use yet.
    game::ButtonSkin* pick = nullptr;
    for (game::ButtonSkin* item : shop->Items())
      if (skins->SkinData().IsUnlocked(item->Key())) pick = item;
    if (pick && pick->Key() != skins->SkinData().CurrentNum) {
      engine::UiTree::Click(*pick->gameObject());
      return;
    }
    Click(shop->_closeButton);
    return;
  }
  game::LobbyWindow* lobby = ui->GetWindow<game::LobbyWindow>();
  if (!lobby) return;
  // Upgrades it can afford (the buttons say so by being usable), in the order a player soon
  // learns pays off: aim first (a stray shot breaks nothing), then more shots, power and size;
  // power first while much of the model is too strong for the projectile.
  if (upgradesTried_ < 60) {
    const bool tooStrong = aim.strongShare && aim.strongShare() > 0.1f;
    const std::vector<const char*> order =
        tooStrong ? std::vector<const char*>{"_power", "_accuracy", "_ammo", "_size"}
                  : std::vector<const char*>{"_accuracy", "_ammo", "_power", "_size"};
    for (const char* key : order) {
      for (const auto& ref : lobby->_buttonsUpgrade) {
        engine::Component* c = ref.Get();
        auto* upgrade = c ? c->GetComponent<game::ButtonUpgrade>() : nullptr;
        engine::Button* button = c ? c->GetComponent<engine::Button>() : nullptr;
        if (!upgrade || upgrade->_key != key || !button || !Usable(engine::Ref<engine::Button>(button))) continue;
        ++upgradesTried_;
        engine::UiTree::Click(*button->gameObject());
        return;
      }
    }
  }
  // A look at the skins once per lobby, to wear the newest one unlocked.
  if (!shopVisited_) {
    shopVisited_ = true;
    if (Click(lobby->_buttonOpenShop)) return;
  }
  // Done shopping: with no attempts to play, the run ends here, in the lobby.
  if (static_cast<int>(results_.size()) >= attempts) {
    finished_ = true;
    engine::Platform::RequestQuit();
    return;
  }
  BeginAttempt(level);
  Click(lobby->_buttonStartGame);
}

void AutoplayBot::BeginAttempt(game::GameInstaller& level) {
  current_ = {};
  current_.level = level.Build().Ui()->Levels().CurrentUserGameLevel();
  recorded_ = false;
  resultShot_ = false;
}

void AutoplayBot::Tutorial(game::GameInstaller& level) {
  game::TutorialWindow* tutorial = level.Build().Ui()->GetWindow<game::TutorialWindow>();
  if (!tutorial || tutorial->Step() != game::StepTutorial::Step01) return;
  engine::Text* message = tutorial->_message.Get();
  if (!message || message->text.empty() || message->alpha() < 0.8f) return;
  // Pull, aim wide enough and release, as the hints show (its projectile counts as a shot).
  ++current_.shots;
  Vec2 drag{0, -140};
  if (aim.model && aim.standing)
    if (auto model = aim.model())
      if (auto plan = planner_->Plan(*model, aim.standing()); plan && plan->stick.Length() > 1.2f) drag = plan->drag;
  Shoot(drag, 45, 60);
}

void AutoplayBot::Play(game::GameInstaller& level) {
  (void)level;
  const int ammo = aim.ammo ? aim.ammo() : 1;
  // A launch shows as one less ammunition after the release.
  if (ammoBeforeShot_ >= 0 && ammo < ammoBeforeShot_) ++current_.shots;
  ammoBeforeShot_ = -1;
  if (ammo <= 0) return;  // the last projectiles are still flying
  ammoBeforeShot_ = ammo;
  Vec2 drag{std::uniform_real_distribution<float>(-20, 20)(rng_), -60};
  if (aim.model && aim.standing) {
    if (auto model = aim.model()) {
      std::vector<AimTarget> standing = aim.standing();
      // The last shot's outcome is in: one that brought nothing down is not tried again soon.
      if (lastTarget_ && standing.size() >= standingBefore_) planner_->Fruitless(*lastTarget_);
      lastTarget_.reset();
      if (auto plan = planner_->Plan(*model, standing)) {
        drag = plan->drag;
        lastTarget_ = plan->target;
        standingBefore_ = standing.size();
      }
    }
  }
  Shoot(drag, 30, 110);
}

void AutoplayBot::Result(game::GameInstaller& level, bool won) {
  game::LevelBuild& build = level.Build();
  if (!recorded_) {
    recorded_ = true;
    if (ammoBeforeShot_ >= 0 && aim.ammo && aim.ammo() < ammoBeforeShot_) ++current_.shots;
    ammoBeforeShot_ = -1;
    current_.won = won;
    if (level.scene.destructibleObject) current_.destroyed = level.scene.destructibleObject->DestroyedFraction();
    cooldown_ = 150;  // the reveal and the consolation coins
    return;
  }
  if (current_.coins == 0 && build.Wallet()) current_.coins = build.Wallet()->Coins();
  if (!resultShot_) {
    resultShot_ = true;
    results_.push_back(current_);
    if (onAttempt) onAttempt(current_);
    if (onMoment) onMoment("result");
    cooldown_ = 5;
    return;
  }
  game::UIManager* ui = build.Ui();
  game::ResultWindow* screen = won ? static_cast<game::ResultWindow*>(ui->GetWindow<game::GameCompleteWindow>())
                                   : static_cast<game::ResultWindow*>(ui->GetWindow<game::FailWindow>());
  if (!screen) return;
  cooldown_ = 20;
  if (AnswerPopup()) return;
  if (Click(screen->_firstButton)) return;
  if (Usable(screen->_secondButton)) {
    if (!rewardShot_ && screen->CoinsPanel.Get() && screen->CoinsPanel->activeInHierarchy()) {
      rewardShot_ = true;
      if (onMoment) onMoment("reward");
      return;
    }
    if (static_cast<int>(results_.size()) >= attempts) leaving_ = true;
    Click(screen->_secondButton);
  }
}

bool AutoplayBot::WatchAd() {
  sdk::AdScreenPanel* ad = sdk::AdScreenPanel::Current();
  if (!ad) return false;
  if (!videoShot_) {
    videoShot_ = true;
    if (onMoment) onMoment("video");
  }
  // A person watches to the end for the reward, then closes.
  if (ad->CountdownOver()) Click(ad->closeButton);
  return true;
}

bool AutoplayBot::AnswerPopup() {
  const PackageParts* parts = Package();
  // The web-ad panel after a rewarded view: a person closes it once its footer shows.
  if (network::AAdsController* webAd = parts ? parts->webAd.Get() : nullptr; webAd && webAd->IsOpen()) {
    for (engine::GameObject* footer : {webAd->footer.Get(), webAd->guestFooter.Get()}) {
      if (!footer || !footer->activeInHierarchy()) continue;
      for (auto* button : footer->GetComponentsInChildren<engine::Button>())
        if (button->gameObject()->name == "CloseButton") Click(engine::Ref<engine::Button>(button));
    }
    return true;
  }
  auto* popup = parts ? parts->popup.Get() : nullptr;
  if (!popup || !popup->isShown()) return false;
  engine::GameObject* ok = popup->BUTTON_OK.Get();
  if (ok && ok->activeInHierarchy()) {
    if (auto* button = ok->GetComponent<engine::Button>()) Click(engine::Ref<engine::Button>(button));
  } else {
    popup->Action_OK();
  }
  return true;
}

void AutoplayBot::Shoot(Vec2 drag, int holdFrames, int waitFrames) {
  down_ = PlayPoint();
  drag_ = drag;
  holdFrames_ = holdFrames;
  waitFrames_ = waitFrames;
  phase_ = Phase::Down;
  phaseFrames_ = 0;
  StepGesture();
}

void AutoplayBot::StepGesture() {
  engine::InputSystem& input = engine::InputSystem::Get();
  ++phaseFrames_;
  switch (phase_) {
    case Phase::Down:
      input.Queue(engine::InputEvent::TouchDown(0, down_));
      phase_ = Phase::Drag;
      phaseFrames_ = 0;
      break;
    case Phase::Drag:
      input.Queue(engine::InputEvent::TouchMove(0, down_ + drag_ * (static_cast<float>(phaseFrames_) / dragFrames_)));
      if (phaseFrames_ >= dragFrames_) {
        phase_ = Phase::Hold;
        phaseFrames_ = 0;
      }
      break;
    case Phase::Hold:
      if (phaseFrames_ >= holdFrames_) {
        if (!playShot_ && lastState_ == game::GameState::GameLoop) {
          playShot_ = true;
          if (onMoment) onMoment("shot");
        }
        phase_ = Phase::Release;
        phaseFrames_ = 0;
      }
      break;
    case Phase::Release:
      input.Queue(engine::InputEvent::TouchUp(0, down_ + drag_));
      phase_ = Phase::Wait;
      phaseFrames_ = 0;
      break;
    case Phase::Wait:
      if (phaseFrames_ >= waitFrames_) phase_ = Phase::Idle;
      break;
    case Phase::Idle: break;
  }
}

}  // namespace autoplay
