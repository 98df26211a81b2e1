/*
 * Checks that a fixed cipher text is deciphered with the pass phrase from the network settings.
 */
#include <gtest/gtest.h>

#include "network/client/StringCipher.h"
#include "tests/support/TestNetworkSettings.h"

using network::StringCipher;
using testsupport::kTestPassPhrase;

TEST(StringCipher, UsesTheConfiguredPassPhrase) {
  // "{"Succeeded":true}" under the test pass phrase with salt 00..0f and vector 10..1f.
  constexpr const char* kSucceededCipher =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh+sYLotte2I994KFre6Z2MTWVI9DY33Ts2USVqHQ941vA==";
  // Must be in place before passPhrase() is read, since the cipher takes its pass phrase from
  // these settings.
  testsupport::ScopedNetworkSettings settings(testsupport::TestNetworkConfig());
  EXPECT_EQ(StringCipher::passPhrase(), kTestPassPhrase);
  EXPECT_EQ(StringCipher::Decrypt(kSucceededCipher, StringCipher::passPhrase()), R"({"Succeeded":true})");
}
