// A stand-in for the Google sign-in SDK. The accounts this device has used, and the one signed
// in, are kept in a file of their own in the data directory, as a device keeps its Google
// accounts across launches. A sign-in takes, in this order: the next scripted outcome
// (completed on the next frame); the signed-in account (completed at once, so a start-up or a
// headless run never waits); else the account chooser. A success carries an ID token signed
// with the deployment's key for the configured web client id, valid for an hour of the
// engine's UTC clock. Main thread only.
#pragma once
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/signin/IGoogleSignIn.h"
#include "sdk/signin/SignInTokens.h"

namespace sdk {

class StandInGoogleSignIn : public IGoogleSignIn {
 public:
  static constexpr const char* kFileName = "google-signin.json";

  struct Outcome {
    enum class Kind { Account, Fault, Cancel } kind = Kind::Cancel;
    SignInIdentity identity;  // for Account
  };

  // An empty key signs tokens no server accepts.
  explicit StandInGoogleSignIn(std::string tokenKey = {});

  // Scripting.
  void QueueOutcome(Outcome outcome);
  static Outcome Account(std::string subject, std::optional<std::string> email) {
    return {Outcome::Kind::Account, {std::move(subject), std::move(email)}};
  }
  static Outcome Fault() { return {Outcome::Kind::Fault, {}}; }
  static Outcome Cancel() { return {Outcome::Kind::Cancel, {}}; }
  int SignInsStarted() const { return signInsStarted_; }
  int SignOuts() const { return signOuts_; }
  // The signed-in account, from the device's file.
  std::optional<SignInIdentity> SignedIn() const;
  void SetTokenKey(std::string key) { tokenKey_ = std::move(key); }

  void SetConfiguration(const GoogleSignInConfiguration& configuration) override;
  GoogleSignInConfiguration* Configuration() override { return configuration_ ? &*configuration_ : nullptr; }
  void SignIn(Completion completion) override;
  void SignOut() override;

 private:
  struct DeviceAccounts {
    std::vector<SignInIdentity> known;
    std::optional<std::string> signedIn;  // a subject of known
  };
  static std::filesystem::path File();
  static DeviceAccounts Load();
  static void Store(const DeviceAccounts& accounts);
  GoogleSignInResult Succeed(const SignInIdentity& identity);

  std::string tokenKey_;
  std::optional<GoogleSignInConfiguration> configuration_;
  std::deque<Outcome> outcomes_;
  int signInsStarted_ = 0;
  int signOuts_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers still to come check it
};

}  // namespace sdk
