// Funnel steps, model results and experiment cohorts, dispatched fire-and-forget.
#pragma once
#include <any>
#include <cstdint>
#include <optional>
#include <string>

namespace analytics {

class CustomEvents {
 public:
  CustomEvents() = default;
  // An empty label is added as an empty text; a missing one is left out. levelNum goes under
  // "missionID" as a number.
  static void FunnelEvent(std::int32_t funnelStep, std::optional<std::string> funnelLabel = std::nullopt,
                          std::optional<std::int32_t> funnelValue = std::nullopt,
                          std::optional<std::int32_t> levelNum = std::nullopt);
  static void PredictionResult(const std::string& modelName, const std::string& modelVersion, std::any modelInput,
                               std::any modelOutput);
  static void AbCohort(const std::string& experimentName, const std::string& experimentCohort);
};

}  // namespace analytics
