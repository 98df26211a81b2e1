// The package's encrypted store: a stored text read back as each record kept under the key
// it is kept under (deciphered, then read), both enciphered and plain.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Stores.h"
#include "fuzz/FuzzSupport.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/QuosaGamesConstants.h"
#include "wire/MoreGamesRecords.h"
#include "wire/NotificationRecords.h"
#include "wire/PointsSyncDTO.h"
#include "wire/UserRecords.h"

namespace keys = network::EncryptedSaveKeys;

// libFuzzer calls this once before the first input, so one configuration of the pass phrase serves
// every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  network::NetworkConfig config;
  config.passPhrase = fuzz::DeploymentPassPhrase();
  network::QuosaGamesConstants::Configure(config);
  // Being static, it outlives this function; a plain local would be destroyed on return, before
  // any input reached the stores.
  static engine::Engine engine;  // the stores live in a run; in memory only here
  return 0;
}

// The results are discarded because refusing a text is a fine outcome; an input fails only by
// crashing, hanging or letting an exception escape.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(fuzz::AsText(data, size));
  auto& store = engine::Stores::Prefs();
  // Each run overwrites the same five keys, so no text from an earlier input is left under them.
  // The account text is later read as four different types, so one input meets readers that expect
  // different shapes.
  store.SetString(keys::SavedAccount, text);
  store.SetString(keys::LocalPoints, text);
  store.SetString(keys::SavedNotifications, text);
  store.SetString(keys::AllGamesCache, text);
  // This key is read through Fetch rather than secureFetch, so the text can reach the value
  // readers without being valid cipher text.
  store.SetString(keys::AppOpenCount, text);
  using network::EncryptedSave;
  (void)EncryptedSave::secureFetch<std::optional<wire::User>>(keys::SavedAccount);
  (void)EncryptedSave::secureFetch<std::optional<wire::GameUserData>>(keys::SavedAccount);
  (void)EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(keys::LocalPoints);
  (void)EncryptedSave::secureFetch<std::optional<wire::NotificationsDataDTO>>(keys::SavedNotifications);
  (void)EncryptedSave::secureFetch<std::vector<wire::GameItem>>(keys::AllGamesCache);
  (void)EncryptedSave::secureFetch<std::string>(keys::SavedAccount);
  (void)EncryptedSave::secureFetch<int>(keys::SavedAccount);
  (void)EncryptedSave::Fetch<int>(keys::AppOpenCount);
  (void)EncryptedSave::Fetch<bool>(keys::AppOpenCount);
  (void)EncryptedSave::Fetch<std::map<std::string, std::string>>(keys::AppOpenCount);
  (void)EncryptedSave::DecryptErrorFree(text, "fallback");
  return 0;
}
