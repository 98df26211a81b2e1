// A provider adapter that forwards analytics events to an outside service. The one thing the
// analytics application asks of it is to start; root is the analytics application component, a
// persistent object on which the provider may hang components of its own.
#pragma once

namespace engine {
class Component;
}

namespace analytics {

class IAnalyticsProvider {
 public:
  virtual ~IAnalyticsProvider() = default;
  virtual void Initialize(bool consent, engine::Component& root) = 0;
};

}  // namespace analytics
