/*
 * Finds the first Android entry among a network's platform settings, or nothing, and writes debug
 * lines to the log and screen only while the adapter's debug flag is set.
 */
#include "network/ads/CustomAdsComponent.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "network/ads/ScreenWriter.h"

namespace network {

std::optional<PlatformSettings> CustomAdsComponent::AndroidEntry(const std::vector<PlatformSettings>& platforms) {
  for (const PlatformSettings& p : platforms)
    if (p.platform == SupportedPlatforms::Android) return p;
  return std::nullopt;
}

void CustomAdsComponent::Debug(const std::string& line) const {
  if (!debug) return;
  engine::Log::Info(Description() + line);
  ScreenWriter::Write(Description() + line);
}

}  // namespace network
