// A stand-in for the Facebook login SDK. The login lives in a file of its own in the data
// directory (as the SDK keeps its token across launches), beside the accounts this device
// has logged in with. Initialisation answers on the next frame unless told never to. A login
// takes the next scripted outcome (answered on the next frame, the game covered meanwhile),
// else the current login at once, else the account chooser. Access tokens are signed with the
// deployment's key for the app id given at initialisation and last 60 days of the engine's
// UTC clock. Main thread only.
#pragma once
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/signin/IFacebookLogin.h"
#include "sdk/signin/SignInTokens.h"

namespace sdk {

class StandInFacebookLogin : public IFacebookLogin {
 public:
  static constexpr const char* kFileName = "facebook-login.json";

  struct Outcome {
    enum class Kind { Account, Decline, Error } kind = Kind::Decline;
    SignInIdentity identity;  // for Account; an identity without e-mail is an account without one
  };
  static Outcome Account(std::string subject, std::optional<std::string> email) {
    return {Outcome::Kind::Account, {std::move(subject), std::move(email)}};
  }
  static Outcome Decline() { return {Outcome::Kind::Decline, {}}; }
  static Outcome Error() { return {Outcome::Kind::Error, {}}; }

  explicit StandInFacebookLogin(std::string tokenKey = {});

  // Scripting.
  void QueueOutcome(Outcome outcome);
  void SetInitAnswers(bool answers) { initAnswers_ = answers; }
  void SetActivationFails(bool fails) { activationFails_ = fails; }
  void SetTokenKey(std::string key) { tokenKey_ = std::move(key); }
  int Activations() const { return activations_; }
  int LoginsStarted() const { return loginsStarted_; }
  int LogOuts() const { return logOuts_; }
  const std::vector<std::string>& LastPermissions() const { return lastPermissions_; }
  const std::string& AppId() const { return appId_; }

  bool IsInitialized() const override { return initialized_; }
  void Init(const std::string& appId, InitCallback onInitComplete, HideGameCallback onHideGame) override;
  bool ActivateApp() override;
  void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback callback) override;
  bool IsLoggedIn() const override { return CurrentAccessToken().has_value(); }
  std::optional<FacebookAccessToken> CurrentAccessToken() const override;
  void RetrieveLoginStatus(StatusCallback callback) override;
  void LogOut() override;

 private:
  struct Login {
    SignInIdentity identity;
    std::string token;
    engine::UtcTime expires;
    std::vector<std::string> permissions;
  };
  struct DeviceState {
    std::vector<SignInIdentity> known;
    std::optional<Login> login;
  };
  static std::filesystem::path File();
  static DeviceState Load();
  static void Store(const DeviceState& state);
  FacebookAccessToken LogIn(const SignInIdentity& identity, const std::vector<std::string>& permissions);
  void Covered(bool covered);

  std::string tokenKey_;
  std::string appId_;
  bool initialized_ = false;
  bool initAnswers_ = true;
  bool activationFails_ = false;
  HideGameCallback onHideGame_;
  std::deque<Outcome> outcomes_;
  std::vector<std::string> lastPermissions_;
  int activations_ = 0;
  int loginsStarted_ = 0;
  int logOuts_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace sdk
