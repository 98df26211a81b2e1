// The user controller's profile actions: the user name and the referral. Each checks on the
// device what the server would refuse anyway, sends the typed text, keeps the reply's account
// (its game data stays the stored one) and turns every refusal into its own popup.
#include <cctype>

#include "network/client/AccountManager.h"
#include "network/client/ErrorCodes.h"
#include "network/client/UserController.h"
#include "wire/StringUtils.h"

namespace network {

namespace {

// Serves both the user name and the referral, because both are checked with IsValidUsername.
constexpr const char* kNameRule =
    "Usernames are between 6 and 12 characters. You are allowed to use numbers, letters, '-' and '_'.";
constexpr const char* kOops = "Oops..";
constexpr const char* kSignedOut = "You must be signed in to perform this request!";
constexpr const char* kNoConnection = "We could not connect to the servers. Check your connection or try again later.";
constexpr const char* kUnknown = "An unknown error occurred while processing your request. Please try again later.";
constexpr const char* kOwnName = "You cannot use your own username as your referral.";

// Points at string literals, which live for the whole run, so a Message can be copied freely and
// owns nothing.
struct Message {
  const char* title;
  const char* body;
};

// Codes are compared exactly, upper case included. One that is not listed falls through to the
// general text, so an unfamiliar code from the server still gets a popup.
Message UsernameRefusal(const std::string& code) {
  if (code == "INVALID_USERNAME") return {"Username is invalid", kNameRule};
  if (code == "USERNAME_ALREADY_SET")
    return {"Username already set", "You have already created your username. You cannot reset it."};
  if (code == "USERNAME_TAKEN")
    return {"Username already taken",
            "The username you have typed already belongs to a different account. The username must be unique!"};
  if (code == "USER_NOT_SIGNED_IN") return {kOops, kSignedOut};
  if (code == ErrorCodes::NETWORK_ERROR) return {kOops, kNoConnection};
  return {kOops, kUnknown};
}

// INVALID_REFERRAL_REQUESTED is told to the player as a name nobody has, INVALID_REFERRAL as a
// name that breaks the naming rule, so the two must not be merged.
Message ReferralRefusal(const std::string& code) {
  if (code == "SELF_REFERRAL_ERROR") return {kOops, kOwnName};
  if (code == "REFERRAL_ALREADY_SET")
    return {"Referral already set", "You have already set your referral. It cannot be changed."};
  if (code == "INVALID_REFERRAL_REQUESTED")
    return {"User not found",
            "The requested referral user does not exist. Please check the referral username and try again."};
  if (code == "INVALID_REFERRAL") return {"Invalid referral username", kNameRule};
  if (code == "USER_NOT_SIGNED_IN") return {kOops, kSignedOut};
  if (code == ErrorCodes::NETWORK_ERROR) return {kOops, kNoConnection};
  return {kOops, kUnknown};
}

// Compares byte by byte: "Player_01" equals "player_01", while "Player_1" already fails on length.
// The length test also keeps b[i] in range, and the casts are needed because std::tolower is
// undefined for negative char values.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// Does more than answer: without an account it also raises the signed-out popup. That is why the
// callers below return at once on true and show nothing themselves.
bool UserController::hasAccountErrors() {
  if (AccountManager::GetAccount()) return false;
  Info(kOops, kSignedOut, "NONE");
  return true;
}

void UserController::setUsername(const std::string& username, ProfileCompleted callback) {
  if (hasAccountErrors()) return;
  // Wraps the callback so that an empty one is accepted on every path below.
  auto answer = [callback](bool ok, const std::optional<wire::User>& user) {
    if (callback) callback(ok, user);
  };
  // A malformed name is answered within this call, before the loader is shown, so there is no
  // loader to take down.
  if (!wire::StringUtils::IsValidUsername(username)) {
    Info("Username is invalid", kNameRule, "NONE");
    answer(false, std::nullopt);
    return;
  }
  Loader(true);
  // The reply may arrive after this controller is gone. The account is then still updated and the
  // callback still answered; only the loader and the popup are skipped.
  engine::Ref<UserController> self(this);
  userService_->SetUsername(username, [self, answer](const wire::UserResponse& reply) {
    UserController* controller = self.Get();
    if (reply.Succeeded) {
      AccountManager::UpdateAccount(reply.User, std::nullopt);
      // The callback gets the account as read back from the store, so the update has to come
      // first.
      answer(true, AccountManager::GetAccount());
      if (controller) controller->Loader(false);
      return;
    }
    if (controller) {
      controller->Loader(false);
      // A refusal that carries no code is treated as UNKNOWN_ERROR.
      Message m = UsernameRefusal(reply.ErrorMessage.value_or(ErrorCodes::UNKNOWN_ERROR));
      controller->Info(m.title, m.body, "NONE");
    }
    answer(false, std::nullopt);
  });
}

// Follows the same path as setUsername, with two additions: the player's own name is refused
// before anything is sent, and a success refreshes the points displays.
void UserController::setReferral(const std::string& referralUsername, ProfileCompleted callback) {
  if (hasAccountErrors()) return;
  auto answer = [callback](bool ok, const std::optional<wire::User>& user) {
    if (callback) callback(ok, user);
  };
  if (!wire::StringUtils::IsValidUsername(referralUsername)) {
    Info("Invalid referral username", kNameRule, "NONE");
    answer(false, std::nullopt);
    return;
  }
  const auto account = AccountManager::GetAccount();
  // An account that has no user name yet cannot be referring to itself, so the comparison is
  // skipped for it.
  if (account && account->Username && !account->Username->empty() &&
      SameIgnoringCase(*account->Username, referralUsername)) {
    Info(kOops, kOwnName, "NONE");
    answer(false, std::nullopt);
    return;
  }
  Loader(true);
  engine::Ref<UserController> self(this);
  userService_->SetReferral(referralUsername, [self, answer](const wire::UserResponse& reply) {
    UserController* controller = self.Get();
    if (reply.Succeeded) {
      AccountManager::UpdateAccount(reply.User, std::nullopt);
      // Runs after the store is updated and before the callback, so the labels are already
      // refreshed when the caller reacts.
      if (controller) controller->updatePointsDisplays();
      answer(true, AccountManager::GetAccount());
      if (controller) controller->Loader(false);
      return;
    }
    if (controller) {
      controller->Loader(false);
      Message m = ReferralRefusal(reply.ErrorMessage.value_or(ErrorCodes::UNKNOWN_ERROR));
      controller->Info(m.title, m.body, "NONE");
    }
    answer(false, std::nullopt);
  });
}

}  // namespace network
