/*
 * Checks how an ad network's eCPM is worked out, kept and looked up. A revenue held as a double
 * becomes a Decimal, the save accepts or refuses it against the maximum in force, and the lookup
 * answers with the stored value or a default. The save and the lookup both depend on the
 * GameSettings in force, so the tests put those in place first; the last one leaves them out and
 * meets the defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "network/ads/ECPMManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/GameSettings.h"
#include "tests/network/PackageTestFixture.h"

using namespace network;
using wire::Decimal;

namespace {

// The parse result is dereferenced unchecked, so pass only text that is a valid decimal.
Decimal D(const char* text) { return *Decimal::Parse(text); }

class ECPMManagerTest : public testsupport::PackageTest {
 protected:
  void InForce(const char* def, const char* pangle, const char* max) {
    GameSettings s;
    s.Version = 0;
    s.DEFAULT_eCPM = D(def);
    s.PangleDefaultECPM = D(pangle);
    s.MAX_ACCEPTED_eCPM = D(max);
    GameSettings::Initialize(s);
  }
};

}  // namespace

TEST_F(ECPMManagerTest, RevenueBecomesAnEcpmOfFifteenSignificantDigits) {
  struct Case {
    double revenue;
    std::optional<const char*> eCPM;
  };
  // The eCPM is the revenue times 1000, kept to fifteen significant digits. In binary 0.1 + 0.2 is
  // 0.30000000000000004, which would give 300.00000000000004; rounding leaves 300. One third keeps
  // three digits before the point and twelve after. Zero, negative, non-finite and overlarge
  // revenue gives no value.
  const Case cases[] = {
      {0.0032, "3.2"},
      {0.02, "20"},
      {0.0200001, "20.0001"},
      {0.1 + 0.2, "300"},
      {1.0 / 3.0, "333.333333333333"},
      {0.000001, "0.001"},
      {0.0, std::nullopt},
      {-0.0032, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::max(), std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = ECPMManager::FromRevenue(c.revenue);
    ASSERT_EQ(got.has_value(), c.eCPM.has_value()) << c.revenue;
    if (c.eCPM) {
      EXPECT_EQ(*got, D(*c.eCPM)) << c.revenue;
      EXPECT_EQ(got->ToString(), *c.eCPM) << c.revenue;  // exact, no binary tail
    }
  }
}

TEST_F(ECPMManagerTest, OnlyValuesAboveZeroAndWithinTheMaximumAreStored) {
  struct Case {
    const char* reported;
    bool stored;
  };
  // The maximum of 20 is itself accepted while 20.0000001 is not, and zero is the first value
  // refused at the lower end.
  const Case cases[] = {
      {"3.2", true}, {"20", true}, {"20.0000001", false}, {"25", false}, {"0", false}, {"-1", false}, {"0.0001", true},
  };
  for (const Case& c : cases) {
    NewInstall();
    InForce("0.5", "1", "20");
    // With 7 stored beforehand, a refused save shows as 7 at the lookup; the default of 0.5 there
    // would mean the refusal had wiped the old value.
    ASSERT_TRUE(ECPMManager::SaveECPM(SupportedAdvertisers::AppLovin, D("7")));
    EXPECT_EQ(ECPMManager::SaveECPM(SupportedAdvertisers::AppLovin, D(c.reported)), c.stored) << c.reported;
    EXPECT_EQ(ECPMManager::GetECPM("AppLovin", false), c.stored ? D(c.reported) : D("7")) << c.reported;
  }
}

TEST_F(ECPMManagerTest, LookupFollowsNameTypeAndDefaults) {
  struct Case {
    const char* what;
    const char* pangleDefault;
    const char* name;
    bool interstitial;
    const char* expected;
  };
  // Stored: AppLovin 3.2, Pangle 9, Unity nothing.
  const Case cases[] = {
      {"stored value", "1", "AppLovin", false, "3.2"},
      {"interstitial uses the default", "1", "AppLovin", true, "0.5"},
      {"no name uses the default", "1", "", false, "0.5"},
      {"nothing stored uses the default", "1", "Unity", false, "0.5"},
      {"Pangle uses its own default over a stored value", "1.5", "Pangle", false, "1.5"},
      {"a Pangle default of 0 reads as the default", "0", "Pangle", false, "0.5"},
  };
  for (const Case& c : cases) {
    NewInstall();
    InForce("0.5", c.pangleDefault, "20");
    ASSERT_TRUE(ECPMManager::SaveECPM(SupportedAdvertisers::AppLovin, D("3.2")));
    ASSERT_TRUE(ECPMManager::SaveECPM(SupportedAdvertisers::Pangle, D("9")));
    EXPECT_EQ(ECPMManager::GetECPM(c.name, c.interstitial), D(c.expected)) << c.what;
  }
}

TEST_F(ECPMManagerTest, TheValueIsEncipheredUnderTheNetworksKeyAndAnUnreadableOneReadsAsTheDefault) {
  InForce("0.5", "1", "20");
  ASSERT_TRUE(ECPMManager::SaveECPM(SupportedAdvertisers::AppLovin, *ECPMManager::FromRevenue(0.0032)));
  ASSERT_TRUE(EncryptedSave::hasKey("AppLovin_eCPM"));
  EXPECT_EQ(EncryptedSave::Store().GetString("AppLovin_eCPM", "").find("3.2"), std::string::npos);
  EXPECT_EQ(EncryptedSave::secureFetch<Decimal>("AppLovin_eCPM"), D("3.2"));

  // The key still exists after this, so the 0.5 below comes from a failed decipherment and not
  // from a missing entry.
  EncryptedSave::Store().SetString("AppLovin_eCPM", "not a cipher");
  EXPECT_EQ(ECPMManager::GetECPM("AppLovin", false), D("0.5"));
}

TEST_F(ECPMManagerTest, WithoutServerSettingsTheBuiltInLimitsApply) {
  // The built-in limits apply only while no settings are in force, so a leftover instance must
  // stop the test here.
  ASSERT_FALSE(GameSettings::HasInstance());
  const GameSettings defaults = GameSettings::Defaults();
  EXPECT_EQ(ECPMManager::GetECPM("AppLovin", false), defaults.DEFAULT_eCPM);
  EXPECT_FALSE(ECPMManager::SaveECPM(SupportedAdvertisers::AppLovin, D("25")));
  EXPECT_TRUE(ECPMManager::SaveECPM(SupportedAdvertisers::AppLovin, D("3.2")));
  EXPECT_EQ(ECPMManager::GetECPM("AppLovin", false), D("3.2"));
}
