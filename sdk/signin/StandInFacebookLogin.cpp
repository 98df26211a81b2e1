/*
 * Plays a login from start to answer against a small JSON file that is read afresh for each query,
 * so no login state is cached in the object. A login request is settled by a queued outcome, the
 * unexpired stored login or the chooser; a newly granted account goes through LogIn, which updates
 * the file and mints the token. Init has to come first, since it supplies the app id that tokens
 * are issued for and the callback that hides the game. Deferred answers hold a weak reference to
 * alive_ and do nothing once the object is gone.
 */
#include "sdk/signin/StandInFacebookLogin.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/FileIo.h"
#include "engine/Log.h"
#include "engine/Stores.h"
#include "sdk/CurrentSlot.h"
#include "sdk/signin/SignInChooser.h"

namespace sdk {

namespace {
// constinit makes the slot ready before any dynamic initialiser runs, so start-up code in other
// files can already use it.
constinit CurrentSlot<IFacebookLogin> gCurrent{[]() -> std::shared_ptr<IFacebookLogin> {
  return std::make_shared<StandInFacebookLogin>();
}};
// Without an engine fn runs inside this call, so whatever must precede the answer has to be done
// before calling Later.
void Later(std::function<void()> fn) {
  if (auto* engine = engine::Engine::CurrentOrNull())
    engine->Post(std::move(fn));
  else
    fn();
}
std::int64_t Seconds(engine::UtcTime t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
nlohmann::json IdentityJson(const SignInIdentity& identity) {
  nlohmann::json j = {{"id", identity.subject}};
  if (identity.email) j["email"] = *identity.email;
  return j;
}
// An id that is missing or not a string rejects the entry; an email of the wrong type is merely
// dropped and the account is kept.
std::optional<SignInIdentity> IdentityFrom(const nlohmann::json& j) {
  if (!j.is_object() || !j.contains("id") || !j["id"].is_string()) return std::nullopt;
  SignInIdentity identity{j["id"].get<std::string>(), std::nullopt};
  if (j.contains("email") && j["email"].is_string()) identity.email = j["email"].get<std::string>();
  return identity;
}
constexpr auto kTokenLifetime = std::chrono::hours(24 * 60);
}  // namespace

std::shared_ptr<IFacebookLogin> FacebookLogin::Current() { return gCurrent.Get(); }

std::shared_ptr<IFacebookLogin> FacebookLogin::SetCurrent(std::shared_ptr<IFacebookLogin> sdk) {
  return gCurrent.Swap(std::move(sdk));
}

StandInFacebookLogin::StandInFacebookLogin(std::string tokenKey) : tokenKey_(std::move(tokenKey)) {}

void StandInFacebookLogin::QueueOutcome(Outcome outcome) { outcomes_.push_back(std::move(outcome)); }

std::filesystem::path StandInFacebookLogin::File() { return engine::Stores::DataDir() / kFileName; }

// Damage costs as little as possible: a bad account entry is skipped, a bad login leaves the
// accounts in place, and an unusable file gives an empty state. A read that did not succeed is
// logged only when its status is Failed.
StandInFacebookLogin::DeviceState StandInFacebookLogin::Load() {
  DeviceState state;
  auto read = engine::ReadWholeFile(File());
  if (!read.Ok()) {
    if (read.status == engine::FileReadResult::Status::Failed) engine::Log::Warning("Facebook login: " + read.error);
    return state;
  }
  // With exceptions turned off, malformed text yields a discarded value, which the is_object test
  // below rejects along with valid JSON of another type.
  auto json = nlohmann::json::parse(read.data, nullptr, false);
  if (!json.is_object()) {
    engine::Log::Warning("Facebook login: the stored login is unreadable and is ignored");
    return state;
  }
  if (auto it = json.find("accounts"); it != json.end() && it->is_array())
    for (const auto& a : *it)
      if (auto identity = IdentityFrom(a)) state.known.push_back(*identity);
  if (auto it = json.find("login"); it != json.end() && it->is_object()) {
    // The login object carries id and email beside its token, so the reader for account entries
    // works on it too.
    auto identity = IdentityFrom(*it);
    const auto& l = *it;
    // Token and expiry are both required, while missing permissions just leave the list empty.
    if (identity && l.contains("token") && l["token"].is_string() && l.contains("expires") &&
        l["expires"].is_number_integer()) {
      Login login{*identity, l["token"].get<std::string>(),
                  engine::UtcTime(std::chrono::seconds(l["expires"].get<std::int64_t>())), {}};
      if (l.contains("permissions") && l["permissions"].is_array())
        for (const auto& p : l["permissions"])
          if (p.is_string()) login.permissions.push_back(p.get<std::string>());
      state.login = std::move(login);
    }
  }
  return state;
}

// Replaces the whole file, so the state passed in should come from Load with changes applied;
// anything left out is lost. An absent login is written as null, which Load reads back as no
// login.
void StandInFacebookLogin::Store(const DeviceState& state) {
  nlohmann::json known = nlohmann::json::array();
  for (const auto& a : state.known) known.push_back(IdentityJson(a));
  nlohmann::json json = {{"accounts", known}, {"login", nullptr}};
  if (state.login) {
    nlohmann::json login = IdentityJson(state.login->identity);
    login["token"] = state.login->token;
    login["expires"] = Seconds(state.login->expires);
    login["permissions"] = state.login->permissions;
    json["login"] = std::move(login);
  }
  if (!engine::WriteFileAtomic(File(), json.dump(2) + "\n"))
    engine::Log::Warning("Facebook login: the login could not be written");
}

void StandInFacebookLogin::Init(const std::string& appId, InitCallback onInitComplete, HideGameCallback onHideGame) {
  appId_ = appId;
  onHideGame_ = std::move(onHideGame);
  // The app id and the hide callback are kept even when no answer will come, but initialized_ then
  // stays false.
  if (!initAnswers_) return;
  // The posted function can outlive this object. It holds only a weak reference and tests it
  // before touching a member.
  std::weak_ptr<int> alive = alive_;
  Later([this, alive, onInitComplete = std::move(onInitComplete)] {
    if (alive.expired()) return;
    initialized_ = true;
    if (onInitComplete) onInitComplete();
  });
}

bool StandInFacebookLogin::ActivateApp() {
  ++activations_;
  return !activationFails_;
}

// The callback is told whether the game is showing, the reverse of covered: Covered(true) calls it
// with false.
void StandInFacebookLogin::Covered(bool covered) {
  if (onHideGame_) onHideGame_(!covered);
}

// Records the account and its new login in one write, then returns the same token to the caller.
// The audience is appId_, so a login before Init would be signed for an empty app id.
FacebookAccessToken StandInFacebookLogin::LogIn(const SignInIdentity& identity, const std::vector<std::string>& permissions) {
  DeviceState state = Load();
  auto known = std::find_if(state.known.begin(), state.known.end(),
                            [&](const SignInIdentity& a) { return a.subject == identity.subject; });
  if (known == state.known.end())
    state.known.push_back(identity);
  else
    *known = identity;
  const engine::UtcTime expires = engine::Clock::UtcNow() + kTokenLifetime;
  state.login = Login{identity, MintSignInToken("facebook", identity, appId_, expires, tokenKey_), expires, permissions};
  Store(state);
  return FacebookAccessToken{state.login->token, identity.subject, expires, permissions};
}

void StandInFacebookLogin::LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback callback) {
  ++loginsStarted_;
  lastPermissions_ = permissions;
  std::weak_ptr<int> alive = alive_;
  if (!outcomes_.empty()) {
    // Taken off the queue now and not when the answer runs, so two logins started in the same
    // frame get two successive outcomes.
    Outcome outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    // Must come before Later, which may run the answer at once; the other order would leave the
    // game covered after the login had finished.
    Covered(true);
    Later([this, alive, outcome, permissions, callback] {
      if (alive.expired()) return;
      FacebookLoginResult result;
      switch (outcome.kind) {
        case Outcome::Kind::Account: result.AccessToken = LogIn(outcome.identity, permissions); break;
        case Outcome::Kind::Decline: result.Cancelled = true; break;
        case Outcome::Kind::Error: result.Error = "scripted login error"; break;
      }
      // The game is uncovered before the callback, so the caller's reaction to the result happens
      // with the game showing.
      Covered(false);
      callback(result);
    });
    return;
  }
  // Answered inside this call and without covering the game. The token returned has the
  // permissions stored with it, not the ones just requested.
  if (auto current = CurrentAccessToken()) {
    FacebookLoginResult result;
    result.AccessToken = current;
    callback(result);
    return;
  }
  ChooserRequest request{"Facebook", {}};
  for (const auto& a : Load().known) request.remembered.push_back({a.subject, a.email, a.email.value_or("Facebook user " + a.subject)});
  Covered(true);
  // The request is captured by value because the answer's index refers to the list as it was
  // offered, even if the file has changed by then.
  SignInChooser::Ask(request, [this, alive, request, permissions, callback](ChooserAnswer answer) {
    if (alive.expired()) return;
    FacebookLoginResult result;
    if (answer.kind == ChooserAnswer::Kind::Cancel) {
      result.Cancelled = true;
    } else if (answer.kind == ChooserAnswer::Kind::Remembered && answer.index < request.remembered.size()) {
      const auto& chosen = request.remembered[answer.index];
      result.AccessToken = LogIn({chosen.subject, chosen.email}, permissions);
    } else {
      // Reached for another account and also for a remembered index outside the list. The address
      // uses the last six digits of the new id, so 1234567890123 gives a name of fb890123.
      std::string subject = NewSubject();
      result.AccessToken = LogIn({subject, "fb" + subject.substr(subject.size() - 6) + "@facebook.vorlakin.test"}, permissions);
    }
    Covered(false);
    callback(result);
  });
}

std::optional<FacebookAccessToken> StandInFacebookLogin::CurrentAccessToken() const {
  DeviceState state = Load();
  // The expiry moment itself already counts as expired. The old login stays in the file, which
  // lets RetrieveLoginStatus tell an expired login from none.
  if (!state.login || state.login->expires <= engine::Clock::UtcNow()) return std::nullopt;
  return FacebookAccessToken{state.login->token, state.login->identity.subject, state.login->expires,
                             state.login->permissions};
}

void StandInFacebookLogin::RetrieveLoginStatus(StatusCallback callback) {
  std::weak_ptr<int> alive = alive_;
  Later([this, alive, callback] {
    if (alive.expired()) return;
    FacebookLoginStatus status;
    status.AccessToken = CurrentAccessToken();
    if (!status.AccessToken) {
      status.Failed = true;
      // CurrentAccessToken returns nothing in both cases, so the file is read again to see which
      // one applies.
      status.Error = Load().login ? "the stored login has expired" : "no stored login";
    }
    callback(status);
  });
}

// Clears the login but keeps the known accounts, so the chooser can still offer them. With no
// login stored the call is counted and nothing is written.
void StandInFacebookLogin::LogOut() {
  ++logOuts_;
  DeviceState state = Load();
  if (!state.login) return;
  state.login.reset();
  Store(state);
}

}  // namespace sdk
