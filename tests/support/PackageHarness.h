// One device's package over one data directory, beside a stand-in server: each NewRun is a
// start of the program (a fresh engine, the same stores and points outbox, a new cookie jar),
// and Kill ends a run at once, with whatever is in flight left unsettled. The harness plays
// the sign-in controller's part over the real e-mail sign-in: it saves or refreshes the
// account as a sign-in does and raises the account events the user controller listens to.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "network/client/AccountManager.h"
#include "network/client/AuthenticationHTTPService.h"
#include "network/client/EmailAuthManager.h"
#include "network/client/PointsOutbox.h"
#include "network/client/UserController.h"
#include "tests/support/ServerTestSupport.h"
#include "tests/support/TestEngine.h"

namespace servertest {

class PackageHarness {
 public:
  struct Outcome {
    int calls = 0;
    bool registered = false;
    bool doubled = false;
  };

  PackageHarness(TestWorld& world, std::filesystem::path dataDir) : world_(world), dataDir_(std::move(dataDir)) {
    NewRun();
  }
  ~PackageHarness() { Kill(); }

  // A start of the program on the same data directory.
  void NewRun() {
    Kill();
    engine_.emplace();
    EXPECT_TRUE(engine::Stores::Open(dataDir_));
    auth_ = std::make_unique<network::AuthenticationHTTPService>();
    email_ = std::make_unique<network::EmailAuthManager>(auth_.get());
    user_ = engine::GameObject::Create("UserController")->AddComponent<network::UserController>();
    user_->showInfo = [this](const network::UserController::InfoMessage& m) { popups.push_back(m); };
    user_->pointsDisplay = [this](int total) { shown = total; };
    allowSurvey = 0;
    network::UserController::OnAllowSurvey().Add([this] { ++allowSurvey; });
  }
  // The run ends now: replies still on their way are never read.
  void Kill() {
    user_ = nullptr;
    email_.reset();
    auth_.reset();
    engine_.reset();
  }

  bool Await(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) {
      engine_->Step(1.0 / 60);
      engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
    }
    return done();
  }

  // A sign-up or sign-in typed on the pages: a new saved account and its connected event.
  wire::AuthenticationResponse SignUp(const std::string& email, const std::string& password) {
    return Typed(email, password, true);
  }
  wire::AuthenticationResponse SignIn(const std::string& email, const std::string& password) {
    return Typed(email, password, false);
  }
  // The start's silent sign-in with the remembered credentials, then its completed event.
  bool SilentSignIn() {
    std::optional<std::optional<wire::AuthenticationResponse>> reply;
    email_->SignInWithEmailSilently([&](const std::optional<wire::AuthenticationResponse>& r) { reply = r; });
    EXPECT_TRUE(Await([&] { return reply.has_value(); }));
    if (!reply || !*reply || !(*reply)->Succeeded) return false;
    const auto& r = **reply;
    // Points waiting on the device keep its game data, as a sign-in does.
    bool waiting = network::AccountManager::GetPendingPoints().GetTotalPoints() > 0 ||
                   (r.User && r.User->Email && network::PointsOutbox::Current().HasEntriesOf(*r.User->Email));
    network::AccountManager::UpdateAccount(r.User, waiting ? std::nullopt : r.GameUserData);
    user_->InitializePoints();
    return true;
  }
  bool RequestVerification(const std::string& email) {
    std::optional<wire::AuthenticationResponse> reply;
    email_->RequestEmailVerification(email, [&](const wire::AuthenticationResponse& r) { reply = r; });
    EXPECT_TRUE(Await([&] { return reply.has_value(); }));
    return reply && reply->Succeeded;
  }
  wire::AuthenticationResponse Verify(const std::string& email, const std::string& code) {
    std::optional<wire::AuthenticationResponse> reply;
    email_->VerifyEmailAccount(email, code, [&](const wire::AuthenticationResponse& r) { reply = r; });
    EXPECT_TRUE(Await([&] { return reply.has_value(); }));
    if (reply && reply->Succeeded) network::AccountManager::UpdateAccount(reply->User, std::nullopt);
    return reply.value_or(wire::AuthenticationResponse{});
  }
  // The newest code the server mailed to email.
  std::string MailedCode(const std::string& email) {
    const nlohmann::json mails = world_.ControlGet("outbox?email=" + email)["mails"];
    if (mails.empty()) return {};
    return mails.back()["secret"].get<std::string>();
  }
  // Sign-out: the account's pending points go to the outbox, then the server and the device
  // forget the sign-in.
  bool SignOut() {
    user_->MoveAccountPointsToOutbox();
    std::optional<bool> out;
    email_->SignOutFromEmail([&](bool ok) { out = ok; });
    EXPECT_TRUE(Await([&] { return out.has_value(); }));
    if (!out || !*out) return false;
    network::AccountManager::RemoveAccount();
    user_->updatePointsDisplays();
    return true;
  }

  std::shared_ptr<Outcome> Earn(int points, bool survey = false) {
    auto o = std::make_shared<Outcome>();
    user_->registerPoints(points, survey ? "" : "AppLovin", *wire::Decimal::Parse(survey ? "0" : "1.25"), survey,
                          [o](bool r, bool d) {
                            ++o->calls;
                            o->registered = r;
                            o->doubled = d;
                          });
    return o;
  }

  // The server's ledger rows and account of one e-mail.
  std::vector<nlohmann::json> Ledger(const std::string& email) {
    std::vector<nlohmann::json> out;
    const nlohmann::json state = world_.ControlGet("state");
    for (const auto& l : state["ledger"])
      if (l["email"] == email) out.push_back(l);
    return out;
  }
  nlohmann::json ServerUser(const std::string& email) {
    const nlohmann::json state = world_.ControlGet("state");
    for (const auto& u : state["users"])
      if (u["email"] == email) return u;
    return {};
  }

  network::UserController& User() { return *user_; }
  engine::TestEngine& Engine() { return *engine_; }

  std::vector<network::UserController::InfoMessage> popups;
  int shown = -1;
  int allowSurvey = 0;

 private:
  wire::AuthenticationResponse Typed(const std::string& email, const std::string& password, bool signUp) {
    std::optional<wire::AuthenticationResponse> reply;
    auto done = [&](const wire::AuthenticationResponse& r) { reply = r; };
    if (signUp) email_->SignUpWithEmail(email, password, password, done);
    else email_->SignInWithEmail(email, password, done);
    EXPECT_TRUE(Await([&] { return reply.has_value(); }));
    if (!reply || !reply->Succeeded) return reply.value_or(wire::AuthenticationResponse{});
    network::AccountManager::SetAccount(reply->User, "email", reply->GameUserData);
    user_->handleNewlyConnectedAccountPoints();
    return *reply;
  }

  TestWorld& world_;
  std::filesystem::path dataDir_;
  std::optional<engine::TestEngine> engine_;
  std::unique_ptr<network::AuthenticationHTTPService> auth_;
  std::unique_ptr<network::EmailAuthManager> email_;
  network::UserController* user_ = nullptr;
};

}  // namespace servertest
