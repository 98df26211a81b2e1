/*
 * Gives the fuzz targets the pass phrase from the source tree's configuration and a log sink that
 * drops its lines.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/FileIo.h"
#include "engine/Log.h"
#include <nlohmann/json.hpp>

namespace fuzz {

const std::string& DeploymentPassPhrase() {
  // The static initialiser reads the file on the first call only.
  static const std::string phrase = [] {
    auto file = engine::ReadWholeFile(std::string(VK_SOURCE_DIR) + "/config/network.json");
    // With exceptions off, malformed JSON yields a discarded value, which fails is_object below
    // and ends in the abort.
    auto json = nlohmann::json::parse(file.data, nullptr, false);
    if (!file.Ok() || !json.is_object() || !json.contains("passPhrase") || !json["passPhrase"].is_string()) {
      std::fprintf(stderr, "fuzz: config/network.json has no pass phrase\n");
      std::abort();
    }
    return json["passPhrase"].get<std::string>();
  }();
  return phrase;
}

namespace {
class DiscardSink : public engine::ILogSink {
 public:
  void Write(engine::LogLevel, std::string_view) override {}
};
}  // namespace

void SilenceLog() { engine::Log::SetSink(std::make_shared<DiscardSink>()); }

}  // namespace fuzz
