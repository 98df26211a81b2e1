#include "network/screens/OpenStore.h"

#include <regex>

#include "engine/Platform.h"

namespace network {

bool OpenStore::IsStoreIdentifier(const std::string& appIdentifier) {
  static const std::regex kRule(R"(^([A-Za-z]{1}[A-Za-z\d_]*\.)+[A-Za-z][A-Za-z\d_]*$)");
  return !appIdentifier.empty() && std::regex_match(appIdentifier, kRule);
}

void OpenStore::OpenPlatformSpecificStore(const std::string& androidIdentifier, const std::string& /*iOSIdentifier*/,
                                          const std::string& /*webUrl*/) {
  if (!androidIdentifier.empty()) OpenGooglePlay(androidIdentifier);
}

void OpenStore::OpenGooglePlay(const std::string& appIdentifier) {
  // The engine's opener takes the package name and shows the store's page for it.
  if (IsStoreIdentifier(appIdentifier)) engine::Platform::OpenStorePage(appIdentifier);
}

// The store of another platform and a bare web address have no opener on this one.
void OpenStore::OpenAppStore(const std::string& /*appId*/) {}

void OpenStore::OpenWeb(const std::string& /*appUrl*/) {}

}  // namespace network
