// The Google sign-in SDK as the package uses it: a configuration, an interactive sign-in that
// completes later with a signed-in user (whose ID token the caller reads), a fault or a
// cancel, and a sign-out. Main thread only; the completion runs on the main thread.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "sdk/ScopedCurrent.h"

namespace sdk {

struct GoogleSignInConfiguration {
  std::string WebClientId;
  bool RequestEmail = false;
  bool RequestIdToken = false;
  bool UseGameSignIn = false;
};

enum class GoogleSignInStatus { Succeeded, Faulted, Canceled };

struct GoogleSignInUser {
  std::string UserId;
  std::string Email;
  std::string IdToken;  // empty unless the configuration asks for one
};

struct GoogleSignInResult {
  GoogleSignInStatus status = GoogleSignInStatus::Faulted;
  GoogleSignInUser user;  // for Succeeded
  std::string fault;      // for Faulted
};

class IGoogleSignIn {
 public:
  using Completion = std::function<void(const GoogleSignInResult&)>;
  virtual ~IGoogleSignIn() = default;
  virtual void SetConfiguration(const GoogleSignInConfiguration& configuration) = 0;
  // The configuration in force, which the caller may still adjust; null before one is set.
  virtual GoogleSignInConfiguration* Configuration() = 0;
  virtual void SignIn(Completion completion) = 0;
  virtual void SignOut() = 0;
};

// The process's SDK: a stand-in until another is installed.
class GoogleSignIn {
 public:
  static std::shared_ptr<IGoogleSignIn> Current();
  // Installs sdk (null: a fresh stand-in) and returns the previous one.
  static std::shared_ptr<IGoogleSignIn> SetCurrent(std::shared_ptr<IGoogleSignIn> sdk);
};

using ScopedGoogleSignIn = ScopedCurrent<GoogleSignIn>;

}  // namespace sdk
