// The Facebook login SDK as the package uses it: initialisation with a callback and a cover
// callback (told whether the game is shown while the SDK's screens come and go), app
// activation, a login with read permissions, the logged-in state and the current access
// token, the stored login status, and a log-out. Main thread only; callbacks run on it.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "sdk/ScopedCurrent.h"

namespace sdk {

struct FacebookAccessToken {
  std::string TokenString;
  std::string UserId;
  engine::UtcTime ExpirationTime;
  std::vector<std::string> Permissions;
};

struct FacebookLoginResult {
  bool Cancelled = false;
  std::string Error;  // empty without an error
  std::optional<FacebookAccessToken> AccessToken;
};

struct FacebookLoginStatus {
  std::string Error;  // empty without an error
  bool Failed = false;
  std::optional<FacebookAccessToken> AccessToken;
};

class IFacebookLogin {
 public:
  using InitCallback = std::function<void()>;
  using HideGameCallback = std::function<void(bool isGameShown)>;
  using LoginCallback = std::function<void(const FacebookLoginResult&)>;
  using StatusCallback = std::function<void(const FacebookLoginStatus&)>;

  virtual ~IFacebookLogin() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Init(const std::string& appId, InitCallback onInitComplete, HideGameCallback onHideGame) = 0;
  // False when the activation failed.
  virtual bool ActivateApp() = 0;
  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback callback) = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual std::optional<FacebookAccessToken> CurrentAccessToken() const = 0;
  virtual void RetrieveLoginStatus(StatusCallback callback) = 0;
  virtual void LogOut() = 0;
};

// The process's SDK: a stand-in until another is installed.
class FacebookLogin {
 public:
  static std::shared_ptr<IFacebookLogin> Current();
  static std::shared_ptr<IFacebookLogin> SetCurrent(std::shared_ptr<IFacebookLogin> sdk);
};

using ScopedFacebookLogin = ScopedCurrent<FacebookLogin>;

}  // namespace sdk
