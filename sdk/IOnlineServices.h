// The engine maker's online services as the core uses them: their initialisation state, an
// asynchronous initialisation, and once initialised a signed-in test and an anonymous sign-in.
#pragma once
#include <memory>

#include "engine/Task.h"

namespace sdk {

enum class ServicesInitializationState { Uninitialized, Initializing, Initialized };

class IOnlineServices {
 public:
  virtual ~IOnlineServices() = default;
  virtual ServicesInitializationState State() const = 0;
  virtual engine::Task<> InitializeAsync() = 0;
  virtual bool IsSignedIn() const = 0;
  virtual engine::Task<> SignInAnonymouslyAsync() = 0;
};

// The process's services: a simulated set that succeeds at once until another is installed.
class OnlineServices {
 public:
  static std::shared_ptr<IOnlineServices> Current();
  // Installs services (null: a fresh default) and returns the previous ones.
  static std::shared_ptr<IOnlineServices> SetCurrent(std::shared_ptr<IOnlineServices> services);
};

}  // namespace sdk
