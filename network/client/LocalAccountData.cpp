/*
 * Keeps one enciphered credentials record in the preference store and its key in a separate file.
 * Save and Fetch both get the key from DeviceKey, which caches it for the run; Save may create it,
 * Fetch only looks for it. Fetch tries the device key first, then the shared pass phrase, and
 * sends a record found the second way back through Save.
 */
#include "network/client/LocalAccountData.h"

#include <system_error>

#include "engine/FileIo.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/Stores.h"
#include "engine/crypto/Bytes.h"
#include "engine/crypto/SecureRandom.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/StringCipher.h"

namespace network {

namespace fs = std::filesystem;

namespace {

// 64 hexadecimal digits spell 32 random bytes, so NewKey asks for half this number.
constexpr size_t kKeyHexLength = 64;

// The key of a run without a data directory lives as long as the run.
struct DeviceKeyRun {
  std::optional<std::string> key;
};

// The length must match exactly: a key followed by a line break has 65 characters and is no key.
bool IsKeyText(const std::string& text) {
  if (text.size() != kKeyHexLength) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::optional<std::string> NewKey() {
  auto bytes = engine::SecureRandomBytes(kKeyHexLength / 2);
  if (!bytes) return std::nullopt;
  return engine::ToHex(*bytes);
}

// The device key, made at first use. A key file that is not a key is moved aside (the
// credentials it guarded are then unreadable and read as absent), never overwritten.
std::optional<std::string> DeviceKey(bool create) {
  auto& run = engine::RunState<DeviceKeyRun>();
  if (run.key) return run.key;
  const fs::path& dir = engine::Stores::DataDir();
  if (dir.empty()) {
    if (create) run.key = NewKey();
    return run.key;
  }
  const fs::path file = dir / LocalAccountStore::kDeviceKeyFile;
  engine::RemoveStaleAtomicTemps(file);
  auto read = engine::ReadWholeFile(file);
  if (read.Ok() && IsKeyText(read.data)) {
    run.key = read.data;
    return run.key;
  }
  // A file that exists but could not be read lands here too, not only one with the wrong text; a
  // missing file goes on to creation.
  if (read.status != engine::FileReadResult::Status::NotFound) {
    const fs::path aside = engine::CorruptAsideName(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    engine::Log::Error("The device key file '" + file.string() + "' is not a key; " +
                       (ec ? std::string("it could not be moved aside") : "kept as '" + aside.string() + "'"));
    // With the old file still in place, writing a new key would overwrite it, so no key is given.
    if (ec) return std::nullopt;
  }
  if (!create) return std::nullopt;
  auto key = NewKey();
  // The key is cached only once it is on disk; otherwise Save could encipher a record with a key
  // that the next start no longer has.
  if (!key || !engine::WriteFileAtomic(file, *key, 0600)) {
    engine::Log::Error("No device key could be made; the e-mail credentials are not remembered");
    return std::nullopt;
  }
  run.key = key;
  return run.key;
}

}  // namespace

bool LocalAccountStore::Has() { return EncryptedSave::hasKey(EncryptedSaveKeys::LocalAccountData); }

std::optional<LocalAccountData> LocalAccountStore::Fetch() {
  const std::string stored = EncryptedSave::Store().GetString(EncryptedSaveKeys::LocalAccountData, std::string());
  if (stored.empty()) return std::nullopt;
  // Reading makes no key here, since a new one could not decipher what is already stored.
  if (auto key = DeviceKey(false)) {
    if (auto plain = StringCipher::TryDecrypt(stored, *key)) {
      auto record = wire::FromJson<LocalAccountData>(*plain);
      if (!record) engine::Log::Error("The remembered e-mail credentials cannot be read; they are ignored");
      return record;
    }
  }
  // Written the old way, with the shared pass phrase: read once, written again.
  if (auto plain = StringCipher::TryDecrypt(stored, StringCipher::passPhrase())) {
    auto record = wire::FromJson<LocalAccountData>(*plain);
    if (record) {
      // Save makes the device key if there is none. If it fails, the record is still returned and
      // the old text stays for a later Fetch to convert.
      if (Save(*record)) engine::Log::Info("The remembered e-mail credentials are now enciphered with the device key");
      return record;
    }
  }
  engine::Log::Error("The remembered e-mail credentials cannot be deciphered; they are ignored");
  return std::nullopt;
}

bool LocalAccountStore::Save(const LocalAccountData& data) {
  auto key = DeviceKey(true);
  if (!key) return false;
  auto cipher = StringCipher::TryEncrypt(wire::ToJson(data), *key);
  if (!cipher) {
    engine::Log::Error("The e-mail credentials could not be enciphered; they are not remembered");
    return false;
  }
  if (!EncryptedSave::Store().SetString(EncryptedSaveKeys::LocalAccountData, *cipher)) {
    engine::Log::Error("The e-mail credentials could not be stored");
    return false;
  }
  return true;
}

// The device key file stays, so a later Save uses the same key.
void LocalAccountStore::Delete() { EncryptedSave::deleteKey(EncryptedSaveKeys::LocalAccountData); }

}  // namespace network
