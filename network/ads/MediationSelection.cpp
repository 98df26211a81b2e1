/*
 * Turns the networks' settings for one ad type into an ordered list of indices to try. Plan drives
 * the rest: it has List build the sorted candidates through Key, picks a first network (the named
 * one, or UseOrder's or UsePercent's choice), then appends the other ready ones in list order. No
 * state is held here. Readiness and the random draw come in as functions, and readiness is asked
 * again at each step, so both should stay consistent during one call.
 */
#include "network/ads/MediationSelection.h"

#include <algorithm>
#include <cstdint>

namespace network {

// The clamp turns a weight of -5 into 0, which drops the network from percent mode, while an order
// of -1 is returned as it is and sorts before 1.
int MediationSelection::Key(const MediationSettings& network, SupportedAdTypes type, SupportedMediation mode) {
  const AdTypeSettings& t = network.For(type);
  if (mode == SupportedMediation::PercentMediation) return std::max(t.Weight(), 0);
  return t.Order();
}

std::vector<std::size_t> MediationSelection::List(const std::vector<MediationSettings>& networks, SupportedAdTypes type,
                                                  SupportedMediation mode) {
  std::vector<std::size_t> list;
  for (std::size_t i = 0; i < networks.size(); ++i)
    if (Key(networks[i], type, mode) != 0) list.push_back(i);
  // Stability matters for equal keys: they keep the order in which the networks were passed, so a
  // tie always resolves the same way.
  std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
    int ka = Key(networks[a], type, mode), kb = Key(networks[b], type, mode);
    return mode == SupportedMediation::PercentMediation ? ka > kb : ka < kb;
  });
  return list;
}

std::optional<std::size_t> MediationSelection::UseOrder(const std::vector<std::size_t>& list, const Ready& ready) {
  for (std::size_t i : list)
    if (ready(i)) return i;
  return std::nullopt;
}

std::optional<std::size_t> MediationSelection::UsePercent(const std::vector<MediationSettings>& networks,
                                                          const std::vector<std::size_t>& list, SupportedAdTypes type,
                                                          const Ready& ready, const Draw& draw) {
  // Summed in 64 bits: many large weights must not wrap.
  std::vector<std::pair<std::size_t, std::int64_t>> collected;
  // With ready weights 50, 30 and 20 the running sums are 50, 80 and 100. A draw of 65 takes the
  // second network, the first whose sum lies above it.
  std::int64_t total = 0;
  for (std::size_t i : list) {
    if (!ready(i)) continue;
    total += Key(networks[i], type, SupportedMediation::PercentMediation);
    collected.emplace_back(i, total);
  }
  if (collected.empty()) return std::nullopt;
  // The clamp keeps an out-of-range draw inside 0 to total - 1, so the last sum is still above it
  // and a network is found.
  const std::int64_t r = total > 0 ? std::clamp<std::int64_t>(draw(total), 0, total - 1) : 0;
  for (const auto& [i, runningSum] : collected)
    if (runningSum > r) return i;
  return std::nullopt;
}

std::vector<std::size_t> MediationSelection::Plan(const std::vector<MediationSettings>& networks, SupportedAdTypes type,
                                                  SupportedMediation mode, const Ready& ready, const Draw& draw,
                                                  std::optional<SupportedAdvertisers> named) {
  const std::vector<std::size_t> list = List(networks, type, mode);
  std::optional<std::size_t> first;
  if (named) {
    // A named network that is absent from the list or not ready leaves first empty, and the normal
    // pick below decides.
    for (std::size_t i : list)
      if (networks[i].advertiser == *named && ready(i)) {
        first = i;
        break;
      }
  }
  if (!first) {
    first = mode == SupportedMediation::PercentMediation ? UsePercent(networks, list, type, ready, draw)
                                                         : UseOrder(list, ready);
  }
  std::vector<std::size_t> plan;
  if (!first) return plan;
  plan.push_back(*first);
  for (std::size_t i : list)
    if (i != *first && ready(i)) plan.push_back(i);
  return plan;
}

}  // namespace network
