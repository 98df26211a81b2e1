/*
 * Turns funnel steps, model results and experiment cohorts into analytics events. Each method
 * hands DispatchFireAndForget a builder that starts from NewEvent and fills its parameter map. The
 * [=] captures copy the arguments, including those passed by reference, so a builder does not
 * refer to the caller's strings.
 */
#include "analytics/reporters/CustomEvents.h"

#include "analytics/EventParam.h"
#include "analytics/reporters/FireAndForget.h"

namespace analytics {

void CustomEvents::FunnelEvent(std::int32_t funnelStep, std::optional<std::string> funnelLabel,
                               std::optional<std::int32_t> funnelValue, std::optional<std::int32_t> levelNum) {
  DispatchFireAndForget([=] {
    QelvGameEvent e = NewEvent(QelvAnalyticsEventType::Funnel);
    EventParams& p = *e.EventParams;
    p.emplace(EventParam::FunnelStep, funnelStep);
    if (funnelLabel) p.emplace(EventParam::FunnelLabel, *funnelLabel);
    // The test is for presence, not for the number: 0 is reported, and only nullopt leaves the key
    // out.
    if (funnelValue) p.emplace(EventParam::FunnelValue, *funnelValue);
    if (levelNum) p.emplace(EventParam::MissionID, *levelNum);
    return e;
  });
}

void CustomEvents::PredictionResult(const std::string& modelName, const std::string& modelVersion,
                                    std::any modelInput, std::any modelOutput) {
  DispatchFireAndForget([=] {
    QelvGameEvent e = NewEvent(QelvAnalyticsEventType::ML);
    EventParams& p = *e.EventParams;
    p.emplace(EventParam::ModelName, modelName);
    p.emplace(EventParam::ModelVersion, modelVersion);
    // Copying the captured std::any keeps the type of value that the caller passed in.
    p.emplace(EventParam::ModelInput, modelInput);
    p.emplace(EventParam::ModelOutput, modelOutput);
    return e;
  });
}

void CustomEvents::AbCohort(const std::string& experimentName, const std::string& experimentCohort) {
  DispatchFireAndForget([=] {
    QelvGameEvent e = NewEvent(QelvAnalyticsEventType::ABTest);
    EventParams& p = *e.EventParams;
    p.emplace(EventParam::ExperimentName, experimentName);
    p.emplace(EventParam::ExperimentCohort, experimentCohort);
    return e;
  });
}

}  // namespace analytics
