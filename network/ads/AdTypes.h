// The mediation layer's small enumerations and the callback kinds its adapters take.
#pragma once
#include <functional>
#include <string>

namespace network {

// Unset means no choice has been made, which is different from Deny.
enum class UserConsent { Unset = 0, Accept = 1, Deny = 2 };
// AdsController's ShowBanner uses BOTTOM when no position is given.
enum class BannerPosition { TOP = 0, BOTTOM = 1 };
// AdsController asks for Banner.
enum class BannerType { Banner = 0, SmartBanner = 1, Adaptive = 2 };

// The result is a string literal: it stays valid and must not be freed.
const char* UserConsentName(UserConsent consent);

using RewardedCompleted = std::function<void(bool completed)>;
using RewardedCompletedWithAdvertiser = std::function<void(bool completed, const std::string& advertiser)>;
using InterstitialClosed = std::function<void()>;
using InterstitialClosedWithAdvertiser = std::function<void(const std::string& advertiser)>;
using BannerDisplayed = std::function<void(bool success, BannerPosition position, BannerType type)>;

}  // namespace network
