/*
 * Settles a sign-in from a queued outcome, the account marked as signed in, or the chooser, and
 * sends every success through Succeed. That method records the account in a JSON file and builds
 * the result, with a token if the configuration asks for one. The file is read again for each
 * operation, so separate instances see the same accounts. SetConfiguration must precede SignIn,
 * which otherwise completes with a fault. Answers that use the object first check that alive_
 * still exists.
 */
#include "sdk/signin/StandInGoogleSignIn.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/FileIo.h"
#include "engine/Log.h"
#include "engine/Stores.h"
#include "sdk/CurrentSlot.h"
#include "sdk/signin/SignInChooser.h"

namespace sdk {

namespace {
constinit CurrentSlot<IGoogleSignIn> gCurrent{[]() -> std::shared_ptr<IGoogleSignIn> {
  return std::make_shared<StandInGoogleSignIn>();
}};

// Later, as the SDK answers from its own screens: on the next frame when an engine runs.
void Later(std::function<void()> fn) {
  if (auto* engine = engine::Engine::CurrentOrNull())
    engine->Post(std::move(fn));
  else
    fn();
}

// The text shown in the chooser; an account without an email is told apart by its id.
std::string Label(const SignInIdentity& identity) { return identity.email.value_or("Google account " + identity.subject); }
}  // namespace

std::shared_ptr<IGoogleSignIn> GoogleSignIn::Current() { return gCurrent.Get(); }

std::shared_ptr<IGoogleSignIn> GoogleSignIn::SetCurrent(std::shared_ptr<IGoogleSignIn> sdk) {
  return gCurrent.Swap(std::move(sdk));
}

StandInGoogleSignIn::StandInGoogleSignIn(std::string tokenKey) : tokenKey_(std::move(tokenKey)) {}

void StandInGoogleSignIn::QueueOutcome(Outcome outcome) { outcomes_.push_back(std::move(outcome)); }

void StandInGoogleSignIn::SetConfiguration(const GoogleSignInConfiguration& configuration) { configuration_ = configuration; }

std::filesystem::path StandInGoogleSignIn::File() { return engine::Stores::DataDir() / kFileName; }

// A missing or unusable file counts as a device with no accounts. Entries without a string id are
// skipped and the rest are kept.
StandInGoogleSignIn::DeviceAccounts StandInGoogleSignIn::Load() {
  DeviceAccounts accounts;
  auto read = engine::ReadWholeFile(File());
  if (!read.Ok()) {
    if (read.status == engine::FileReadResult::Status::Failed) engine::Log::Warning("Google sign-in: " + read.error);
    return accounts;
  }
  auto json = nlohmann::json::parse(read.data, nullptr, false);
  if (!json.is_object()) {
    engine::Log::Warning("Google sign-in: the device's account file is unreadable and is ignored");
    return accounts;
  }
  if (auto it = json.find("accounts"); it != json.end() && it->is_array())
    for (const auto& a : *it) {
      if (!a.is_object() || !a.contains("id") || !a["id"].is_string()) continue;
      SignInIdentity identity{a["id"].get<std::string>(), std::nullopt};
      if (a.contains("email") && a["email"].is_string()) identity.email = a["email"].get<std::string>();
      accounts.known.push_back(std::move(identity));
    }
  // The id is taken as it stands; SignedIn is where it is matched against the known accounts.
  if (auto it = json.find("signedIn"); it != json.end() && it->is_string()) accounts.signedIn = it->get<std::string>();
  return accounts;
}

// Writes the complete file, so callers start from Load and change what they need. With nobody
// signed in, signedIn is written as null, which Load ignores because it is not a string.
void StandInGoogleSignIn::Store(const DeviceAccounts& accounts) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& a : accounts.known) {
    nlohmann::json entry = {{"id", a.subject}};
    if (a.email) entry["email"] = *a.email;
    list.push_back(std::move(entry));
  }
  nlohmann::json json = {{"accounts", list}, {"signedIn", nullptr}};
  if (accounts.signedIn) json["signedIn"] = *accounts.signedIn;
  if (!engine::WriteFileAtomic(File(), json.dump(2) + "\n"))
    engine::Log::Warning("Google sign-in: the device's account file could not be written");
}

std::optional<SignInIdentity> StandInGoogleSignIn::SignedIn() const {
  auto accounts = Load();
  if (!accounts.signedIn) return std::nullopt;
  for (const auto& a : accounts.known)
    if (a.subject == *accounts.signedIn) return a;
  // A signed-in id with no matching account counts as nobody signed in, and SignIn then goes on to
  // the chooser.
  return std::nullopt;
}

// Adds the account, or replaces the entry with the same subject so that a changed email is taken
// over, then marks it as signed in. The file is written before the result is built, so SignedIn
// already agrees when the completion runs.
GoogleSignInResult StandInGoogleSignIn::Succeed(const SignInIdentity& identity) {
  auto accounts = Load();
  auto known = std::find_if(accounts.known.begin(), accounts.known.end(),
                            [&](const SignInIdentity& a) { return a.subject == identity.subject; });
  if (known == accounts.known.end())
    accounts.known.push_back(identity);
  else
    *known = identity;
  accounts.signedIn = identity.subject;
  Store(accounts);

  GoogleSignInResult result;
  result.status = GoogleSignInStatus::Succeeded;
  result.user.UserId = identity.subject;
  result.user.Email = identity.email.value_or("");
  // The token is made for WebClientId as configured at this moment, so a configuration changed
  // while the chooser is open affects the pending answer.
  if (configuration_ && configuration_->RequestIdToken)
    result.user.IdToken = MintSignInToken("google", identity, configuration_->WebClientId,
                                          engine::Clock::UtcNow() + std::chrono::hours(1), tokenKey_);
  return result;
}

void StandInGoogleSignIn::SignIn(Completion completion) {
  ++signInsStarted_;
  // Tested before the queue, so an unconfigured sign-in uses up no scripted outcome, though it
  // still counts as started.
  if (!configuration_) {
    GoogleSignInResult fault;
    fault.fault = "the sign-in is not configured";
    // This answer needs no alive check because it captures only its own copies and never touches
    // the object.
    Later([completion, fault] { completion(fault); });
    return;
  }
  if (!outcomes_.empty()) {
    // Removed when the sign-in starts, so a second one begun before the answer arrives takes the
    // next outcome.
    Outcome outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    std::weak_ptr<int> alive = alive_;
    Later([this, alive, completion, outcome] {
      if (alive.expired()) return;
      GoogleSignInResult result;
      switch (outcome.kind) {
        case Outcome::Kind::Account: result = Succeed(outcome.identity); break;
        case Outcome::Kind::Fault: result.fault = "scripted fault"; break;
        case Outcome::Kind::Cancel: result.status = GoogleSignInStatus::Canceled; break;
      }
      completion(result);
    });
    return;
  }
  // The completion runs before SignIn returns. Going through Succeed gives a repeat sign-in a
  // fresh token with a full hour ahead of it, where one is requested.
  if (auto remembered = SignedIn()) {
    completion(Succeed(*remembered));
    return;
  }
  ChooserRequest request{"Google", {}};
  for (const auto& a : Load().known) request.remembered.push_back({a.subject, a.email, Label(a)});
  std::weak_ptr<int> alive = alive_;
  // Holds its own copy of the request so that answer.index still points into the list the person
  // saw.
  SignInChooser::Ask(request, [this, alive, completion, request](ChooserAnswer answer) {
    if (alive.expired()) return;
    GoogleSignInResult result;
    if (answer.kind == ChooserAnswer::Kind::Cancel) {
      result.status = GoogleSignInStatus::Canceled;
    } else if (answer.kind == ChooserAnswer::Kind::Remembered && answer.index < request.remembered.size()) {
      const auto& chosen = request.remembered[answer.index];
      result = Succeed({chosen.subject, chosen.email});
    } else {
      // An index outside the remembered list also ends here, as a new account. Its address takes
      // the last six digits of the id: 1234567890123 becomes player890123.
      std::string subject = NewSubject();
      result = Succeed({subject, "player" + subject.substr(subject.size() - 6) + "@gmail.vorlakin.test"});
    }
    completion(result);
  });
}

// Only the signed-in mark is cleared; the account stays known and is offered by the chooser at the
// next sign-in. If nobody was signed in, the file is left alone.
void StandInGoogleSignIn::SignOut() {
  ++signOuts_;
  auto accounts = Load();
  if (!accounts.signedIn) return;
  accounts.signedIn.reset();
  Store(accounts);
}

}  // namespace sdk
