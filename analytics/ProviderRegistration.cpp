/*
 * Hands the engine two actions for its earliest start-up phase, the app-analytics adapter's
 * registration first and the retention detector's second.
 */
#include "analytics/ProviderRegistration.h"

#include "analytics/retention/QelvRetentionDetector.h"
#include "analytics/service/QelvAppAnalyticsProvider.h"

namespace analytics {

void RegisterProviders(engine::Engine& engine) {
  engine.AddStartupAction(engine::StartupPhase::Earliest, [] { QelvAppAnalyticsProvider::RegisterAtEarliestPhase(); });
  engine.AddStartupAction(engine::StartupPhase::Earliest, [] { QelvRetentionDetector::RegisterAtEarliestPhase(); });
}

}  // namespace analytics
