// The two persistent stores, one file each under the data directory:
//  - PreferenceStore: key-value strings, ints and floats (thread-safe, delete-all).
//  - SaveFile: typed values (int, float, bool, string, maps and records as JSON) with defaults.
// Every set writes the file through by atomic replace (temporary file, flush, fsync, rename),
// mode 0600. A failed write keeps the old value in memory and on disk and logs an error.
// An unreadable or corrupt file is reported, moved aside as "<file>.corrupt" (then ".corrupt.1",
// ".corrupt.2", ...) and read as empty; nothing here throws.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/FileIo.h"  // WriteFileAtomic and its crash hook

namespace engine {

class PreferenceStore {
 public:
  PreferenceStore() = default;  // in memory only, until Open
  explicit PreferenceStore(std::filesystem::path file) { Open(std::move(file)); }
  // Loads file (an empty path: in memory only, empty). False when the file existed but could
  // not be read or parsed; the store is then empty and the bad file is moved aside.
  bool Open(std::filesystem::path file);

  std::string GetString(const std::string& key, const std::string& def = {}) const;
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  bool HasKey(const std::string& key) const;
  // Each set returns false when the write failed (the old value stays).
  bool SetString(const std::string& key, const std::string& value);
  bool SetInt(const std::string& key, int value);
  bool SetFloat(const std::string& key, float value);
  bool DeleteKey(const std::string& key);
  bool DeleteAll();
  void Save() {}  // every set is already written through
  const std::filesystem::path& File() const { return file_; }

 private:
  bool SetValue(const std::string& key, nlohmann::json value);
  mutable std::mutex mutex_;
  std::filesystem::path file_;
  nlohmann::json values_ = nlohmann::json::object();
};

class SaveFile {
 public:
  SaveFile() = default;
  explicit SaveFile(std::filesystem::path file) { Open(std::move(file)); }
  bool Open(std::filesystem::path file);  // as PreferenceStore::Open

  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  bool GetBool(const std::string& key, bool def = false) const;
  std::string GetString(const std::string& key, const std::string& def = {}) const;
  // Maps and records are stored as JSON; a missing or mistyped value yields def.
  nlohmann::json GetJson(const std::string& key, const nlohmann::json& def = nullptr) const;
  template <typename T>
  T GetRecord(const std::string& key, const T& def) const {
    auto j = GetJson(key);
    if (j.is_null()) return def;
    try {
      return j.get<T>();
    } catch (...) {
      return def;
    }
  }

  bool SetInt(const std::string& key, int value);
  bool SetFloat(const std::string& key, float value);
  bool SetBool(const std::string& key, bool value);
  bool SetString(const std::string& key, const std::string& value);
  bool SetJson(const std::string& key, const nlohmann::json& value);
  template <typename T>
  bool SetRecord(const std::string& key, const T& value) {
    return SetJson(key, nlohmann::json(value));
  }
  bool HasKey(const std::string& key) const;
  bool DeleteKey(const std::string& key);
  bool DeleteAll();
  const std::filesystem::path& File() const { return file_; }

 private:
  bool SetTyped(const std::string& key, const char* type, nlohmann::json value);
  std::optional<nlohmann::json> GetTyped(const std::string& key, const char* type) const;
  mutable std::mutex mutex_;
  std::filesystem::path file_;
  nlohmann::json values_ = nlohmann::json::object();
};

// The current run's stores, opened under the data directory by the program (or a test); in
// memory only, and empty, until then, so every fresh engine starts with empty stores.
class Stores {
 public:
  static PreferenceStore& Prefs();
  static SaveFile& Save();
  // Opens "prefs.json" and "save.json" under dir (created with mode 0700 when missing). A bad
  // store file is moved aside (numbered, so earlier ones stay), logged, and its store starts
  // empty; false only when the directory cannot be made or a bad file could not be moved aside.
  static bool Open(const std::filesystem::path& dataDir);
  // Empty until Open, and while no engine runs.
  static const std::filesystem::path& DataDir();
};

// The data directory: --data-dir, else $XDG_DATA_HOME/vorlakin, else ~/.local/share/vorlakin.
std::filesystem::path DefaultDataDir();

}  // namespace engine
