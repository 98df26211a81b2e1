/*
 * Checks which settings files are accepted, what a refusal may say, and how accepted values reach
 * QuosaGamesConstants. Cases write JSON to a temporary file, load it through NetworkConfig and
 * look at the result or the error text. Tests of the setting-dependent constants first install a
 * configuration with ScopedNetworkSettings, because those constants answer from the settings in
 * force at the time of the call. Two tests also load config/network.json from the source tree.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "engine/Log.h"
#include "network/client/NetworkConfig.h"
#include "network/client/QuosaGamesConstants.h"
#include "tests/support/TestNetworkSettings.h"

using namespace network;
using namespace wire;

namespace {

// Keeps a file with the given text on disk until the end of the scope. mkstemp picks an unused
// name, so tests running side by side do not share a file.
class TempFile {
 public:
  explicit TempFile(const std::string& text) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vk-netcfg-XXXXXX").string();
    // mkstemp replaces the XXXXXX in place, which is why it gets a mutable buffer and path_ is set
    // only after the call.
    int fd = mkstemp(pattern.data());
    // Only the name is needed; the text is written through a stream opened on it below.
    if (fd >= 0) ::close(fd);
    path_ = pattern;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test loads it.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for a scope and then restores what was there, keeping a variable
// that was unset apart from one that was empty. Only the pointer to the name is kept, so the name
// must outlive the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string first, because setenv may invalidate the pointer that
    // getenv returned.
    if (const char* old = std::getenv(name)) previous_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (previous_)
      ::setenv(name_, previous_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// The two server addresses differ, so a test can see which one was picked. The member "extra" is
// read by no test; loading has to succeed with it present.
const char* kGood = R"({"passPhrase":"abc123","isDevelopment":false,
  "productionServerUrl":"https://prod.example/","developmentServerUrl":"https://127.0.0.1:5001/",
  "caFile":"server/ca.pem","webUrlAppLink":"{server}site/","applicationIdentifier":"org.example.game","extra":1})";

}  // namespace

TEST(NetworkConfig, TheCommittedFileIsUsable) {
  std::string error;
  auto config = NetworkConfig::LoadFile(std::filesystem::path(VK_SOURCE_DIR) / "config" / "network.json", &error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->passPhrase.size(), 60u);
  // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
  for (char c : config->passPhrase) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
  EXPECT_FALSE(config->isDevelopment);
  // ":5001/" has six characters, so finding it at size - 6 means that the address ends with it.
  EXPECT_EQ(config->developmentServerUrl.find(":5001/"), config->developmentServerUrl.size() - 6);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(config->productionServerUrl.rfind("https://127.0.0.1:", 0), 0u);  // the local stand-in only
  // 36 is the length of the hyphenated form that the next test requires of a key that is not
  // empty.
  EXPECT_EQ(config->surveyApiKey.size(), 36u);
}

// The key may be empty. Otherwise it must be hexadecimal digits in groups of 8, 4, 4, 4 and 12
// joined by hyphens. The refused rows are one digit short, without hyphens, and of the right
// length but ending in z.
TEST(NetworkConfig, ASurveyKeyOfAnotherFormIsRefusedByName) {
  struct Case {
    const char* key;
    bool usable;
  };
  for (const Case& c : {Case{"", true}, Case{"5b1f0c9e-3a7d-4e62-9b8a-2d4c6e8f0a13", true},
                        Case{"5b1f0c9e-3a7d-4e62-9b8a-2d4c6e8f0a1", false}, Case{"5b1f0c9e3a7d4e629b8a2d4c6e8f0a13", false},
                        Case{"5b1f0c9e-3a7d-4e62-9b8a-2d4c6e8f0a1z", false}}) {
    std::string text = R"({"passPhrase":"abc123","productionServerUrl":"https://a/","developmentServerUrl":"https://b/",)"
                       R"("applicationIdentifier":"org.vorlakin.game","surveyApiKey":")" + std::string(c.key) + "\"}";
    TempFile file(text);
    std::string error;
    auto config = NetworkConfig::LoadFile(file.path(), &error);
    EXPECT_EQ(config.has_value(), c.usable) << c.key << ": " << error;
    if (!c.usable) {
      EXPECT_NE(error.find("surveyApiKey"), std::string::npos) << c.key;
      // The error names the member but must not quote its value, so that printing the error does
      // not reveal the key. The empty key, which would be found in any text, is a usable row and
      // does not get here.
      EXPECT_EQ(error.find(c.key), std::string::npos) << c.key;
    }
  }
}

TEST(NetworkConfig, TheEnvironmentNamesAnotherFile) {
  TempFile file(kGood);
  // Has to be set before DefaultFile() and Load(), which take the path from the variable.
  ScopedEnv env(NetworkConfig::kEnvironmentVariable, file.path().string());
  EXPECT_EQ(NetworkConfig::DefaultFile(), file.path());
  auto config = NetworkConfig::Load();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->passPhrase, "abc123");
  EXPECT_EQ(config->ServerUrlBase(), "https://prod.example/");
  // The server address already ends in a slash, so "{server}site/" expands without a second one.
  // The relative caFile is resolved against the directory passed in.
  EXPECT_EQ(config->Expand(config->webUrlAppLink), "https://prod.example/site/");
  EXPECT_EQ(config->ResolvedCaFile("/data"), std::filesystem::path("/data/server/ca.pem"));
}

TEST(NetworkConfig, RefusesUnusableSettingsWithoutEchoingThem) {
  struct Case { const char* what; std::string text; };
  // The address in the query row still ends in a slash, so a look at its last character alone
  // would not catch it.
  for (const Case& c : {Case{"not JSON", "{"},
                        Case{"no pass phrase", R"({"productionServerUrl":"https://a/","developmentServerUrl":"https://b/"})"},
                        Case{"plain http", R"({"passPhrase":"p1","productionServerUrl":"http://a/","developmentServerUrl":"https://b/"})"},
                        Case{"no trailing slash", R"({"passPhrase":"p1","productionServerUrl":"https://a","developmentServerUrl":"https://b/"})"},
                        Case{"a query", R"({"passPhrase":"p1","productionServerUrl":"https://a/?x=/","developmentServerUrl":"https://b/"})"},
                        Case{"wrong kind", R"({"passPhrase":"p1","isDevelopment":"yes"})"},
                        Case{"control characters", R"({"passPhrase":"p 1","productionServerUrl":"https://a/","developmentServerUrl":"https://b/"})"}}) {
    TempFile file(c.text);
    std::string error;
    EXPECT_FALSE(NetworkConfig::LoadFile(file.path(), &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // Rows carry p1 as their pass phrase, and an error that quoted the settings would contain it.
    EXPECT_EQ(error.find("p1"), std::string::npos) << c.what;
  }
  std::string error;
  EXPECT_FALSE(NetworkConfig::LoadFile("/nonexistent/network.json", &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

// At least two parts joined by dots, each starting with an ASCII letter and going on with letters,
// digits or underscores. So "a.b" is enough, "Org.Vorlakin_2.x9" passes, and "org._game" and
// "org.1game" fail on the first character of their second part.
TEST(NetworkConfig, TheApplicationIdentifierMustBeAPackageName) {
  struct Case {
    const char* identifier;
    bool usable;
  };
  for (const Case& c : {Case{"org.vorlakin.game", true}, Case{"a.b", true}, Case{"Org.Vorlakin_2.x9", true},
                        Case{"", false}, Case{"vorlakin", false}, Case{"org..game", false}, Case{".org.game", false},
                        Case{"org.game.", false}, Case{"org.1game", false}, Case{"org._game", false},
                        Case{"org.vor lakin", false}, Case{"org.game&id=x", false}, Case{"org/game", false},
                        Case{"org.g\u00e4me", false}}) {
    std::string text = R"({"passPhrase":"abc123","productionServerUrl":"https://a/","developmentServerUrl":"https://b/",)"
                       R"("applicationIdentifier":")" + std::string(c.identifier) + "\"}";
    TempFile file(text);
    std::string error;
    auto config = NetworkConfig::LoadFile(file.path(), &error);
    EXPECT_EQ(config.has_value(), c.usable) << c.identifier << ": " << error;
    if (!c.usable) {
      EXPECT_NE(error.find("applicationIdentifier"), std::string::npos) << c.identifier;
      // An empty string is found at position 0 of any text, so this check would fail for the empty
      // identifier whatever the error said.
      if (*c.identifier) {
        EXPECT_EQ(error.find(c.identifier), std::string::npos) << c.identifier;
      }
    }
  }
}

// These values are fixed in the code, unlike the ones in the next test, which are function calls
// that answer from the settings in force.
TEST(QuosaGamesConstants, HoldTheirValues) {
  EXPECT_EQ(QuosaGamesConstants::GAME_ID, "vorlakin");
  EXPECT_EQ(QuosaGamesConstants::GAME_NAME, "Vorlakin");
  EXPECT_EQ(QuosaGamesConstants::MAX_ENERGY, 20);
  EXPECT_EQ(QuosaGamesConstants::ENERGY_RECHARGE_HOURS, 6);
  EXPECT_EQ(QuosaGamesConstants::CURRENT_ANDROID_VERSION, 1);
  EXPECT_EQ(QuosaGamesConstants::CURRENT_IOS_VERSION, 1);
  EXPECT_EQ(QuosaGamesConstants::MAX_SURVEY_POINTS_PER_UPDATE_MULTIPLIER, 20);
  EXPECT_EQ(QuosaGamesConstants::MAX_SURVEY_OFFLINE_POINTS_MULTIPLIER, 20);
  EXPECT_EQ(QuosaGamesConstants::MAX_SURVEY_PENDING_POINTS_MULTIPLIER, 10);
  EXPECT_EQ(QuosaGamesConstants::APPLE_APP_ID, "id0000000000");
  EXPECT_EQ(QuosaGamesConstants::ALL_GAMES_REFRESH_HOURS, 24);
  EXPECT_EQ(QuosaGamesConstants::ComeBackNotificationTitle, "We miss you!");
  EXPECT_EQ(QuosaGamesConstants::ComeBackNotificationBody, "Come and start earning cash!");
  EXPECT_EQ(QuosaGamesConstants::EnergyNotificationTitle, "Energy refilled!");
  EXPECT_EQ(QuosaGamesConstants::EnergyNotificationBody, "You can start playing again!");
}

TEST(QuosaGamesConstants, TheDevelopmentSwitchPicksServerAndTimeOut) {
  auto config = testsupport::TestNetworkConfig("https://prod.example/");
  {
    // The inner scope ends before the development settings are installed, so the two sets are
    // never in force together.
    testsupport::ScopedNetworkSettings settings(config);
    EXPECT_FALSE(QuosaGamesConstants::isDevelopment());
    EXPECT_EQ(QuosaGamesConstants::SERVER_URL_BASE(), "https://prod.example/");
    EXPECT_EQ(QuosaGamesConstants::REQUEST_TIMEOUT(), 10);
    EXPECT_EQ(QuosaGamesConstants::WEB_URL_APP_LINK(), "https://prod.example/site/");
    EXPECT_EQ(QuosaGamesConstants::HELP_PAGE_URL(), "https://prod.example/site/help-faq");
    EXPECT_EQ(QuosaGamesConstants::GAME_ICON_URL_TEMPLATE(), "https://prod.example/assets/images/gameicons/");
    EXPECT_EQ(QuosaGamesConstants::IDENTIFIER(), "org.vorlakin.test");
  }
  config.isDevelopment = true;
  testsupport::ScopedNetworkSettings settings(config);
  EXPECT_TRUE(QuosaGamesConstants::isDevelopment());
  // This address comes from TestNetworkConfig itself, which was given only the production one. The
  // switch also raises the time-out from 10 to 100.
  EXPECT_EQ(QuosaGamesConstants::SERVER_URL_BASE(), "https://127.0.0.1:5001/");
  EXPECT_EQ(QuosaGamesConstants::REQUEST_TIMEOUT(), 100);
  EXPECT_EQ(QuosaGamesConstants::GAME_ICON_URL_TEMPLATE(), "https://127.0.0.1:5001/assets/images/gameicons/");
}

TEST(NetworkConfig, TheConnectivityProbeIsAnHttpsAddressOrNone) {
  struct Case {
    const char* probe;
    bool usable;
    const char* expanded;
  };
  for (const Case& c : {Case{"", true, ""}, Case{"{server}probe", true, "https://a/probe"},
                        Case{"https://probe.example/ok", true, "https://probe.example/ok"},
                        Case{"http://probe.example/", false, ""}, Case{"probe", false, ""},
                        Case{"https://", false, ""}, Case{"https://a/pro be", false, ""}}) {
    SCOPED_TRACE(c.probe);
    std::string text = R"({"passPhrase":"abc123","productionServerUrl":"https://a/","developmentServerUrl":"https://b/",)"
                       R"("applicationIdentifier":"org.example.game","connectivityProbeUrl":")" +
                       std::string(c.probe) + "\"}";
    TempFile file(text);
    std::string error;
    auto config = NetworkConfig::LoadFile(file.path(), &error);
    EXPECT_EQ(config.has_value(), c.usable) << error;
    if (!config) {
      EXPECT_NE(error.find("connectivityProbeUrl"), std::string::npos);
      // A refused row has no settings to install, so its `expanded` value is not looked at.
      continue;
    }
    testsupport::ScopedNetworkSettings settings(*config);
    EXPECT_EQ(QuosaGamesConstants::CONNECTIVITY_PROBE_URL(), c.expanded);
  }
  auto committed = NetworkConfig::LoadFile(std::filesystem::path(VK_SOURCE_DIR) / "config" / "network.json");
  ASSERT_TRUE(committed);
  // The loaded text keeps {server} as written; it is filled in when the constant is read, so it
  // follows the server chosen at that time.
  EXPECT_EQ(committed->connectivityProbeUrl, "{server}probe");
}
