// vorlakin-points-dump: what a data directory holds of the player's points, as JSON on
// standard output: the saved account's e-mail, the guest bucket, the pending bucket and the
// points outbox. The stores are read with the deployment's pass phrase (the network settings
// file, as the program finds it); nothing is written. A bucket that is the remnant of an
// interrupted move into the outbox is shown with "remnant": true, as its readers count it empty.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/CommandLine.h"
#include "engine/Engine.h"
#include "engine/Stores.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/NetworkConfig.h"
#include "network/client/PointsOutbox.h"
#include "network/client/QuosaGamesConstants.h"
#include "wire/JsonRecord.h"
#include "wire/UserRecords.h"

namespace {

nlohmann::json Bucket(const char* key) {
  auto bucket = network::EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(key);
  if (!bucket) return nullptr;
  nlohmann::json out = nlohmann::json::parse(wire::ToJson(*bucket));
  out["remnant"] = network::PointsOutbox::Current().IsRemnant(*bucket);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  engine::CommandLine commandLine("vorlakin-points-dump",
                                  "Prints the guest bucket, the pending bucket and the points outbox of a data directory as JSON.");
  if (auto exitCode = commandLine.ParseOrExit(argc, argv)) return *exitCode;
  const std::filesystem::path dir = commandLine.DataDir();
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "vorlakin-points-dump: no data directory %s\n", dir.c_str());
    return 1;
  }
  std::string error;
  auto config = network::NetworkConfig::Load(&error);
  if (!config) {
    std::fprintf(stderr, "vorlakin-points-dump: network settings: %s\n", error.c_str());
    return 1;
  }
  network::QuosaGamesConstants::Configure(*config);
  engine::Engine::Options options;
  options.headless = true;
  engine::Engine engine(options);
  if (!engine::Stores::Open(dir)) {
    std::fprintf(stderr, "vorlakin-points-dump: cannot open the data directory %s\n", dir.c_str());
    return 1;
  }
  namespace Keys = network::EncryptedSaveKeys;
  nlohmann::json out;
  auto account = network::EncryptedSave::secureFetch<std::optional<wire::User>>(Keys::SavedAccount);
  out["savedAccount"] = account && account->Email ? nlohmann::json(*account->Email) : nlohmann::json(nullptr);
  out["guestBucket"] = Bucket(Keys::LocalPoints);
  out["pendingBucket"] = Bucket(Keys::PendingPoints);
  auto& outbox = network::PointsOutbox::Current();
  out["outbox"] = nlohmann::json::array();
  for (const auto& entry : outbox.Entries()) out["outbox"].push_back(nlohmann::json::parse(wire::ToJson(entry)));
  out["outboxReadable"] = outbox.Writable();
  std::printf("%s\n", out.dump(2).c_str());
  return 0;
}
