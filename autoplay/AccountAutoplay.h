// The bot's round of the package's account pages, as a person would go through them: opens the
// account page through the small menu and the main menu, signs up with a generated address, asks for a verification
// code, reads it from the server's mail (through a reader the program gives), types it and
// verifies, signs out (answering the question), signs in again and closes the pages and the
// menu, so that the game played afterwards earns as that account. Each step waits for the page's answer; a step that gets
// none in time ends the round as failed. One line on standard output per step.
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace autoplay {

class AccountAutoplay : public engine::Component {
 public:
  // Full: sign up, verify, sign out, sign in again. SignIn: only sign in to an existing
  // account. SignOut: only sign out (answering the question).
  enum class Round { Full, SignIn, SignOut };
  Round round = Round::Full;
  std::string email;     // the address to sign up with
  std::string password;  // 10 characters or more
  // The newest verification code mailed to an address, if any.
  std::function<std::optional<std::string>(const std::string& email)> readVerificationCode;
  std::function<void(bool succeeded)> onFinished;

  bool Finished() const { return finished_; }
  bool Succeeded() const { return succeeded_; }

  void OnUpdate() override;

 private:
  enum class Step {
    WaitStart, OpenAccount, OpenSignUp, TypeSignUp, AwaitSignUp, RequestCode, AwaitCode, TypeCode, AwaitVerified,
    AskSignOut, ConfirmSignOut, AwaitSignedOut, OpenSignIn, TypeSignIn, AwaitSignIn, CloseMenus, Done
  };
  // One tap on the way to the account page; true once it shows.
  bool OpenAccountPage(const engine::Ref<engine::GameObject>& accountPage);
  void Next(Step step, const char* line = nullptr);
  void Fail(const std::string& why);

  Step step_ = Step::WaitStart;
  std::chrono::steady_clock::time_point stepStarted_{};
  int pause_ = 0;
  bool finished_ = false;
  bool succeeded_ = false;
};

}  // namespace autoplay
