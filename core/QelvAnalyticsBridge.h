// The two places where the core calls analytics: it creates the analytics application singleton
// at boot and starts analytics in the loader's analytics state. Analytics links the core, so the
// core reaches it through these two calls, which analytics installs when main() registers it.
// Without them the core boots without analytics.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "analytics/IAnalyticsProvider.h"

namespace core {

struct QelvAnalyticsBridge {
  using Providers = std::vector<std::shared_ptr<analytics::IAnalyticsProvider>>;

  std::function<void()> createApplication;
  std::function<void(bool consent, Providers providers)> initialize;

  static void Install(QelvAnalyticsBridge bridge);
  static const QelvAnalyticsBridge& Current();
};

}  // namespace core
