// Store pages of this and other games. This build opens the Android store's page of a valid
// package name through the engine's store-page opener; the iOS store and a plain web address
// open nothing here. Invalid identifiers open nothing and report nothing.
#pragma once
#include <string>

namespace network {

class OpenStore {
 public:
  static void OpenPlatformSpecificStore(const std::string& androidIdentifier, const std::string& iOSIdentifier,
                                        const std::string& webUrl);
  // Dot-separated segments (at least two), each a letter followed by letters, digits or "_".
  static void OpenGooglePlay(const std::string& appIdentifier);
  static void OpenAppStore(const std::string& appId);
  static void OpenWeb(const std::string& appUrl);

  static bool IsStoreIdentifier(const std::string& appIdentifier);
};

}  // namespace network
