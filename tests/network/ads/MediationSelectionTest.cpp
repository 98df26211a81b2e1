/*
 * Checks which ad networks are tried, and in what order, for one ad type. The list holds the
 * networks able to serve, sorted by ascending order or descending weight; the plan narrows it to
 * the ready ones and, in percent mode, lets a draw choose the leader. Lists and plans are indexes
 * into the settings vector, which a helper turns back into advertisers, so the same vector has to
 * be used throughout a case. Readiness and the draw are passed in as callbacks, which makes the
 * outcome repeatable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "network/ads/MediationSelection.h"

using namespace network;
using A = SupportedAdvertisers;

namespace {

// Only the rewarded settings get an order and a weight; a test on banners or interstitials has to
// set those itself.
MediationSettings Net(A advertiser, int order, int weight) {
  MediationSettings m;
  m.advertiser = advertiser;
  m.advertiserName = AdvertiserName(advertiser);
  m.rewardedSettings.SetOrder(order);
  m.rewardedSettings.SetWeight(weight);
  return m;
}

std::vector<A> Names(const std::vector<MediationSettings>& nets, const std::vector<std::size_t>& plan) {
  std::vector<A> out;
  for (std::size_t i : plan) out.push_back(nets[i].advertiser);
  return out;
}

// The vector is captured by reference and must outlive the callback, while the set of ready
// networks is copied into it.
MediationSelection::Ready ReadySet(const std::vector<MediationSettings>& nets, std::set<A> ready) {
  return [&nets, ready](std::size_t i) { return ready.count(nets[i].advertiser) > 0; };
}

}  // namespace

TEST(MediationSelectionTest, OrderModeTriesTheReadyNetworksByAscendingOrder) {
  struct Case {
    const char* what;
    std::vector<MediationSettings> nets;
    std::set<A> ready;
    std::vector<A> plan;
  };
  // In the row with orders 3, 1 and 2 the plan is indexes 1, 2, 0. Order 0 takes a network out
  // even with a weight of 50, yet -1 still serves and comes before 1.
  const Case cases[] = {
      {"both ready", {Net(A::AppLovin, 1, 0), Net(A::Pangle, 2, 0)}, {A::AppLovin, A::Pangle}, {A::AppLovin, A::Pangle}},
      {"first not ready", {Net(A::AppLovin, 1, 0), Net(A::Pangle, 2, 0)}, {A::Pangle}, {A::Pangle}},
      {"none ready", {Net(A::AppLovin, 1, 0), Net(A::Pangle, 2, 0)}, {}, {}},
      {"the order, not the list position", {Net(A::Unity, 3, 0), Net(A::AppLovin, 1, 0), Net(A::Pangle, 2, 0)},
       {A::Unity, A::AppLovin, A::Pangle}, {A::AppLovin, A::Pangle, A::Unity}},
      {"equal orders keep the creation order", {Net(A::Unity, 1, 0), Net(A::AppLovin, 1, 0)}, {A::Unity, A::AppLovin},
       {A::Unity, A::AppLovin}},
      {"order 0 does not serve", {Net(A::Unity, 0, 50), Net(A::AppLovin, 2, 0)}, {A::Unity, A::AppLovin}, {A::AppLovin}},
      {"a negative order sorts first", {Net(A::Unity, 1, 0), Net(A::Pangle, -1, 0)}, {A::Unity, A::Pangle},
       {A::Pangle, A::Unity}},
  };
  for (const Case& c : cases) {
    auto draw = [](std::int64_t) -> std::int64_t {
      ADD_FAILURE() << "order mode draws nothing";
      return 0;
    };
    auto plan = MediationSelection::Plan(c.nets, SupportedAdTypes::Rewarded, SupportedMediation::OrderMediation,
                                         ReadySet(c.nets, c.ready), draw);
    EXPECT_EQ(Names(c.nets, plan), c.plan) << c.what;
  }
}

TEST(MediationSelectionTest, PercentModeDrawsOverTheReadyNetworksWeights) {
  const std::vector<MediationSettings> nets = {Net(A::Pangle, 2, 30), Net(A::AppLovin, 1, 70)};
  struct Case {
    std::set<A> ready;
    std::int64_t draw;
    std::int64_t total;  // the total the draw must be asked for
    std::vector<A> plan;
  };
  // The weights are laid out in descending order: AppLovin covers draws 0 to 69 and Pangle 70 to
  // 99. The drawn network leads and the other ready one follows as a fallback. With Pangle alone
  // ready the total shrinks to 30, so weights of networks that are not ready do not count.
  const Case cases[] = {
      {{A::AppLovin, A::Pangle}, 0, 100, {A::AppLovin, A::Pangle}},
      {{A::AppLovin, A::Pangle}, 69, 100, {A::AppLovin, A::Pangle}},
      {{A::AppLovin, A::Pangle}, 70, 100, {A::Pangle, A::AppLovin}},
      {{A::AppLovin, A::Pangle}, 99, 100, {A::Pangle, A::AppLovin}},
      {{A::Pangle}, 0, 30, {A::Pangle}},
      {{A::Pangle}, 29, 30, {A::Pangle}},
  };
  for (const Case& c : cases) {
    // Stays empty if the draw is never called, which then fails the comparison with the total.
    std::optional<std::int64_t> askedFor;
    auto draw = [&](std::int64_t total) {
      askedFor = total;
      return c.draw;
    };
    auto plan = MediationSelection::Plan(nets, SupportedAdTypes::Rewarded, SupportedMediation::PercentMediation,
                                         ReadySet(nets, c.ready), draw);
    EXPECT_EQ(Names(nets, plan), c.plan) << c.draw;
    EXPECT_EQ(askedFor, c.total) << c.draw;
  }
  // The list itself is by descending weight.
  EXPECT_EQ(MediationSelection::List(nets, SupportedAdTypes::Rewarded, SupportedMediation::PercentMediation),
            (std::vector<std::size_t>{1, 0}));
}

TEST(MediationSelectionTest, WeightsOfZeroOrBelowNeverServeAndLargeWeightsDoNotWrap) {
  // The two large weights add up to 4294967294, beyond a 32-bit signed integer, so the sum needs
  // 64 bits.
  const std::vector<MediationSettings> nets = {Net(A::Unity, 1, -5), Net(A::Pangle, 1, 0), Net(A::AppLovin, 1, INT32_MAX),
                                               Net(A::Admob, 1, INT32_MAX)};
  const std::set<A> all = {A::Unity, A::Pangle, A::AppLovin, A::Admob};
  std::optional<std::int64_t> askedFor;
  auto draw = [&](std::int64_t total) {
    askedFor = total;
    // The highest possible draw is 4294967293. It lies past AppLovin's share, which ends at
    // 2147483646, so Admob leads.
    return total - 1;
  };
  auto plan = MediationSelection::Plan(nets, SupportedAdTypes::Rewarded, SupportedMediation::PercentMediation,
                                       ReadySet(nets, all), draw);
  EXPECT_EQ(Names(nets, plan), (std::vector<A>{A::Admob, A::AppLovin}));
  EXPECT_EQ(askedFor, std::int64_t{2} * INT32_MAX);
}

TEST(MediationSelectionTest, ANamedNetworkGoesFirstOnlyWhenListedAndReady) {
  // Pangle has order 0 and so is missing from the list; naming it has no effect even when it is
  // ready.
  const std::vector<MediationSettings> nets = {Net(A::AppLovin, 1, 0), Net(A::Unity, 2, 0), Net(A::Pangle, 0, 0)};
  auto never = [](std::int64_t) -> std::int64_t { return 0; };
  struct Case {
    A named;
    std::set<A> ready;
    std::vector<A> plan;
  };
  const Case cases[] = {
      {A::Unity, {A::AppLovin, A::Unity}, {A::Unity, A::AppLovin}},
      {A::Unity, {A::AppLovin}, {A::AppLovin}},                    // not ready: the normal pick
      {A::Pangle, {A::AppLovin, A::Pangle}, {A::AppLovin}},        // not in the type's list
      {A::IronSource, {A::AppLovin, A::Unity}, {A::AppLovin, A::Unity}},  // not among the networks
  };
  for (const Case& c : cases) {
    auto plan = MediationSelection::Plan(nets, SupportedAdTypes::Rewarded, SupportedMediation::OrderMediation,
                                         ReadySet(nets, c.ready), never, c.named);
    EXPECT_EQ(Names(nets, plan), c.plan) << AdvertiserName(c.named);
  }
}

TEST(MediationSelectionTest, EachAdTypeUsesItsOwnSettings) {
  MediationSettings pangle = Net(A::Pangle, 1, 10);
  pangle.bannerSettings.SetOrder(0);
  pangle.interstitialSettings.SetOrder(5);
  MediationSettings appLovin = Net(A::AppLovin, 2, 10);
  appLovin.bannerSettings.SetOrder(1);
  appLovin.interstitialSettings.SetOrder(1);
  const std::vector<MediationSettings> nets = {pangle, appLovin};
  using T = SupportedAdTypes;
  // Banner order 0 drops Pangle at index 0. For interstitials AppLovin's 1 comes before Pangle's
  // 5, and for rewarded ads Pangle's 1 before AppLovin's 2.
  EXPECT_EQ(MediationSelection::List(nets, T::Banner, SupportedMediation::OrderMediation), (std::vector<std::size_t>{1}));
  EXPECT_EQ(MediationSelection::List(nets, T::Interstitial, SupportedMediation::OrderMediation),
            (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(MediationSelection::List(nets, T::Rewarded, SupportedMediation::OrderMediation),
            (std::vector<std::size_t>{0, 1}));
}
