// Which network serves a request: the ad type's list of networks (those whose key for the type is
// not 0, the key being the order in order mode and the weight in percent mode, sorted stably:
// ascending orders, descending weights), then a pick among the ready ones: the first ready one in
// order mode, a weighted draw in percent mode. A negative weight counts as 0, so it never serves;
// a negative order is an ordinary sort key. Pure: the draw is injected, indices refer to the
// networks as passed (their order is the creation order or the server's).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "network/ads/AdSettings.h"

namespace network {

class MediationSelection {
 public:
  using Ready = std::function<bool(std::size_t network)>;
  // An integer from 0 inclusive to total exclusive; only asked when total is above 0.
  using Draw = std::function<std::int64_t(std::int64_t total)>;

  static int Key(const MediationSettings& network, SupportedAdTypes type, SupportedMediation mode);
  static std::vector<std::size_t> List(const std::vector<MediationSettings>& networks, SupportedAdTypes type,
                                       SupportedMediation mode);

  static std::optional<std::size_t> UseOrder(const std::vector<std::size_t>& list, const Ready& ready);
  static std::optional<std::size_t> UsePercent(const std::vector<MediationSettings>& networks,
                                               const std::vector<std::size_t>& list, SupportedAdTypes type,
                                               const Ready& ready, const Draw& draw);

  // The network to try first and then the fail-over order: the pick, followed by the other ready
  // networks of the list in list order. A named network goes first when the list holds it and it
  // is ready; otherwise the normal pick applies. Empty when nothing is ready.
  static std::vector<std::size_t> Plan(const std::vector<MediationSettings>& networks, SupportedAdTypes type,
                                       SupportedMediation mode, const Ready& ready, const Draw& draw,
                                       std::optional<SupportedAdvertisers> named = std::nullopt);
};

}  // namespace network
