// What the real adapters share: SDK events handed to the main thread before any adapter state
// is touched (the SDKs may raise them on their own threads), dropped once the adapter is gone;
// the Android platform entry; and the debug lines, prefixed with the adapter's description,
// to the log and the on-screen debug text.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "network/ads/ICustomAds.h"

namespace network {

class CustomAdsComponent : public engine::Component, public ICustomAds {
 public:
  static constexpr float reloadInterval = 20;
  static constexpr int maxRetryCount = 10;

 protected:
  // An SDK event handler, callable from any thread: fn runs with the event's arguments (copied)
  // on the main thread at the next frame, and only while this adapter lives. Made on the main thread.
  template <typename... Args, typename Fn>
  std::function<void(Args...)> OnMain(Fn fn) {
    engine::Ref<engine::Component> self(this);
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    return [engine, self, fn](Args... args) {
      if (!engine) return;
      engine->Post([self, fn, args...] {
        if (self.Get()) fn(args...);
      });
    };
  }
  static std::optional<PlatformSettings> AndroidEntry(const std::vector<PlatformSettings>& platforms);
  void Debug(const std::string& line) const;

  bool debug = false;
};

}  // namespace network
