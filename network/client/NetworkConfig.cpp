/*
 * Turns a JSON settings file into a checked NetworkConfig and answers questions derived from it.
 * LoadFile reads, parses and then validates, and the first step that fails decides the error text.
 * Expand and ResolvedCaFile work out link and file values on request and leave the stored settings
 * as they were read.
 */
#include "network/client/NetworkConfig.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/Url.h"
#include "sdk/surveys/ISurveySdk.h"

namespace network {

namespace {

// The scheme alone is 8 characters, so more than 9 with the closing slash leaves room for at least
// one character of host. The closing slash lets a path be appended directly.
bool IsHttpsBase(const std::string& url) {
  return url.size() > 9 && url.rfind("https://", 0) == 0 && url.back() == '/' &&
         url.find_first_of(" \t\r\n?#") == std::string::npos;
}

}  // namespace

std::filesystem::path NetworkConfig::DefaultFile() { return wire::DeploymentFile(); }

std::optional<NetworkConfig> NetworkConfig::LoadFile(const std::filesystem::path& file, std::string* error) {
  // The caller may pass no error string, so the reason is written only when there is somewhere to
  // put it.
  auto fail = [&](std::string why) -> std::optional<NetworkConfig> {
    if (error) *error = "network settings " + file.string() + ": " + why;
    return std::nullopt;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  std::string why;
  auto config = wire::FromJson<NetworkConfig>(text.str(), &why);
  if (!config) return fail(why);
  if (std::string problem = config->Validate(); !problem.empty()) return fail(problem);
  return config;
}

std::string NetworkConfig::Validate() const {
  if (passPhrase.empty()) return "passPhrase is empty";
  for (unsigned char c : passPhrase)
    if (c < 33 || c > 126) return "passPhrase holds characters other than printable ASCII";
  if (!IsHttpsBase(productionServerUrl)) return "productionServerUrl must be an https address ending in /";
  if (!IsHttpsBase(developmentServerUrl)) return "developmentServerUrl must be an https address ending in /";
  // It becomes the store link of the rating prompt: only a real package name may.
  if (!engine::IsValidPackageName(applicationIdentifier))
    return "applicationIdentifier must be a package name (two or more dot-separated parts of letters, digits and _, "
           "each starting with a letter)";
  if (!surveyApiKey.empty() && !sdk::IsSurveyApiKeyForm(surveyApiKey))
    return "surveyApiKey must be 36 characters: hexadecimal groups of 8, 4, 4, 4 and 12 joined by -";
  if (!connectivityProbeUrl.empty()) {
    // The probe is judged after expansion, so it may begin with the server token; this relies on
    // the server addresses having passed above. Unlike a server base, it may hold a query.
    const std::string probe = Expand(connectivityProbeUrl);
    if (probe.rfind("https://", 0) != 0 || probe.size() <= 8 || probe.find_first_of(" \t\r\n#") != std::string::npos)
      return "connectivityProbeUrl must be an https address";
  }
  return {};
}

std::filesystem::path NetworkConfig::ResolvedCaFile(const std::filesystem::path& dataDir) const {
  if (caFile.empty()) return {};
  std::filesystem::path p(caFile);
  return p.is_absolute() ? p : dataDir / p;
}

std::string NetworkConfig::Expand(const std::string& value) const {
  static constexpr std::string_view kToken = "{server}";
  std::string out = value;
  for (size_t at = out.find(kToken); at != std::string::npos; at = out.find(kToken, at)) {
    std::string base = ServerUrlBase();
    out.replace(at, kToken.size(), base);
    // The search resumes behind the inserted address. With a 20-character base, "{server}help"
    // becomes 24 characters and the search goes on at 20; without this step a base that itself
    // held the token would be expanded forever.
    at += base.size();
  }
  return out;
}

}  // namespace network
