#include "autoplay/AccountAutoplay.h"

#include <chrono>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiTree.h"
#include "network/client/AccountManager.h"
#include "network/screens/AuthController.h"
#include "network/screens/MainMenuEntries.h"
#include "network/screens/NotificationUIController.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "network/screens/PopupManager.h"
#include "network/screens/SmallMenuUIController.h"

namespace autoplay {

namespace {
// A step that hears nothing in 30 s has failed: every answer here comes from this machine. Real
// time, since a headless run steps its frames as fast as it can.
constexpr auto kStepTime = std::chrono::seconds(30);
constexpr int kRetapFrames = 30;  // frames between two taps on the same thing

network::AuthController* Auth() {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root || !root->activeInHierarchy()) return nullptr;
  return root->GetComponentInChildren<network::AuthController>(true);
}

engine::GameObject* Named(engine::Transform& from, const std::string& name) {
  for (engine::Transform* child : from.children()) {
    if (child->gameObject().name == name) return &child->gameObject();
    if (engine::GameObject* found = Named(*child, name)) return found;
  }
  return nullptr;
}

// Taps a button of the package's pages, as a person does; false while it is not on screen.
bool Tap(const std::string& name) {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  engine::GameObject* go = root ? Named(root->transform(), name) : nullptr;
  auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
  if (!button || !go->activeInHierarchy() || !button->IsInteractable()) return false;
  return engine::UiTree::Click(*go);
}

bool Tap(engine::GameObject& go) {
  auto* button = go.GetComponent<engine::Button>();
  return button && go.activeInHierarchy() && button->IsInteractable() && engine::UiTree::Click(go);
}

void Type(const engine::Ref<engine::InputField>& field, const std::string& text) {
  if (engine::InputField* f = field.Get()) f->SetText(text);
}

bool OverlayUp() {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root) return false;
  if (engine::GameObject* howTo = Named(root->transform(), "HowToPopup"); howTo && howTo->activeInHierarchy()) {
    Tap("HowToClose");
    return true;
  }
  auto* cards = root->GetComponentInChildren<network::NotificationUIController>(true);
  return cards && cards->CardsRunning();
}

bool Busy(network::AuthController& auth) {
  engine::AnimatedPanel* loader = auth.loadingObject.Get();
  return loader && loader->isShown();
}

bool Shown(const engine::Ref<engine::GameObject>& page) { return page.Get() && page->activeInHierarchy(); }

engine::GameObject* MainMenu() {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  engine::GameObject* menu = root ? Named(root->transform(), "MainMenu") : nullptr;
  return menu && menu->activeInHierarchy() ? menu : nullptr;
}
}  // namespace

bool AccountAutoplay::OpenAccountPage(const engine::Ref<engine::GameObject>& accountPage) {
  if (Shown(accountPage)) return true;
  // A tap can land on a card or panel that came up in between, or on a panel still moving in:
  // a person taps again.
  pause_ = kRetapFrames;
  if (MainMenu()) {
    // A guest's sign-in entry, or a signed-in user's account entry.
    if (!Tap(network::main_menu::kSignIn)) Tap(network::main_menu::kAccount);
    return false;
  }
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  auto* small = root ? root->GetComponentInChildren<network::SmallMenuUIController>(true) : nullptr;
  if (!small) return false;
  // A new guest's small menu shows only Get Started; the menu button follows it.
  for (engine::GameObject* button : {small->MenuButton.Get(), small->GetStartedButton.Get()})
    if (button && button->activeInHierarchy()) {
      engine::UiTree::Click(*button);
      return false;
    }
  return false;
}

void AccountAutoplay::Next(Step step, const char* line) {
  if (line) {
    std::printf("account: %s\n", line);
    std::fflush(stdout);
  }
  step_ = step;
  stepStarted_ = std::chrono::steady_clock::now();
  pause_ = 2;  // a tap lands on the next frame; the page settles on the one after
}

void AccountAutoplay::Fail(const std::string& why) {
  std::printf("account: failed: %s\n", why.c_str());
  std::fflush(stdout);
  engine::Log::Error("account autoplay: " + why);
  step_ = Step::Done;
  finished_ = true;
  succeeded_ = false;
  if (onFinished) onFinished(false);
}

void AccountAutoplay::OnUpdate() {
  if (finished_) return;
  if (pause_ > 0) {
    --pause_;
    return;
  }
  if (stepStarted_ == std::chrono::steady_clock::time_point{}) stepStarted_ = std::chrono::steady_clock::now();
  if (std::chrono::steady_clock::now() - stepStarted_ > kStepTime) return Fail("no answer in time at step " + std::to_string(static_cast<int>(step_)));
  network::AuthController* auth = Auth();
  if (!auth) return;
  // The first opening's how-to panel and the notification cards cover the pages: a person
  // closes the panel and waits out the cards first.
  if (OverlayUp()) {
    stepStarted_ = std::chrono::steady_clock::now();
    return;
  }
  switch (step_) {
    case Step::WaitStart:
      if (auth->startupDone() && !auth->isSilentLogin() && !Busy(*auth))
        Next(round == Round::SignIn ? Step::OpenSignIn : Step::OpenAccount);
      return;
    case Step::OpenAccount:
      if (OpenAccountPage(auth->menuPage)) Next(round == Round::SignOut ? Step::AskSignOut : Step::OpenSignUp);
      return;
    case Step::OpenSignUp:
      if (!OpenAccountPage(auth->menuPage)) return;
      if (Tap("OpenSignUp")) Next(Step::TypeSignUp);
      return;
    case Step::TypeSignUp:
      if (!Shown(auth->signUpPage)) {
        if (Shown(auth->menuPage) && Tap("OpenSignUp")) pause_ = kRetapFrames;
        return;
      }
      Type(auth->signup_email, email);
      Type(auth->signup_password, password);
      Type(auth->signup_repeat_password, password);
      if (Tap("SignUpButton")) Next(Step::AwaitSignUp);
      return;
    case Step::AwaitSignUp:
      if (Busy(*auth)) return;
      if (!network::AccountManager::hasLocalAccountData()) return Fail("the sign-up did not make an account");
      Next(Step::RequestCode, ("signed up " + email).c_str());
      return;
    case Step::RequestCode:
      if (Tap("SendCode")) Next(Step::AwaitCode);
      return;
    case Step::AwaitCode: {
      if (Busy(*auth)) return;
      auto code = readVerificationCode ? readVerificationCode(email) : std::nullopt;
      if (!code) return Fail("no verification code in the server's mail");
      Type(auth->verify_email_code, *code);
      Next(Step::TypeCode, "read the verification code from the server's mail");
      return;
    }
    case Step::TypeCode:
      if (Tap("Verify")) Next(Step::AwaitVerified);
      return;
    case Step::AwaitVerified: {
      if (Busy(*auth)) return;
      auto account = network::AccountManager::fetchLocalAccountData();
      if (!account || !account->EmailConfirmed) return Fail("the verification was not accepted");
      Next(Step::AskSignOut, "verified");
      return;
    }
    case Step::AskSignOut:
      if (Tap("SignOut")) Next(Step::ConfirmSignOut);
      return;
    case Step::ConfirmSignOut:
      if (Tap("ButtonOK")) Next(Step::AwaitSignedOut);
      return;
    case Step::AwaitSignedOut:
      if (Busy(*auth) || network::AccountManager::hasLocalAccountData()) return;
      // A sign-out round ends with the pages closed; the full round signs in again.
      Next(round == Round::SignOut ? Step::CloseMenus : Step::OpenSignIn, "signed out");
      return;
    case Step::OpenSignIn:
      if (!OpenAccountPage(auth->menuPage)) return;
      if (Tap("OpenSignIn")) Next(Step::TypeSignIn);
      return;
    case Step::TypeSignIn:
      if (!Shown(auth->accountLoginPage)) {
        if (Shown(auth->menuPage) && Tap("OpenSignIn")) pause_ = kRetapFrames;
        return;
      }
      Type(auth->login_email, email);
      Type(auth->login_password, password);
      if (Tap("SignInButton")) Next(Step::AwaitSignIn);
      return;
    case Step::AwaitSignIn:
      if (Busy(*auth)) return;
      if (!network::AccountManager::hasLocalAccountData()) return Fail("the sign-in did not bring the account back");
      Next(Step::CloseMenus, ("signed in " + email).c_str());
      return;
    case Step::CloseMenus:
      // The account page, then the main menu under it, so that the game is in view again.
      if (Shown(auth->menuPage)) {
        if (Tap("CloseAccount")) pause_ = kRetapFrames;
        return;
      }
      if (engine::GameObject* menu = MainMenu()) {
        if (engine::Transform* close = menu->transform().Find("Card/CloseButton"); close && Tap(close->gameObject()))
          pause_ = kRetapFrames;
        return;
      }
      Next(Step::Done);
      finished_ = true;
      succeeded_ = true;
      if (onFinished) onFinished(true);
      return;
    case Step::Done:
      return;
  }
}

}  // namespace autoplay
