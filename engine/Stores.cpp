/*
 * Keeps two key-value stores as JSON objects in memory, each under its own mutex, and writes the
 * whole object out on a change. Sets and deletes go through ReplaceKey or ClearAll, which change
 * memory first, then write, and undo the change when the write fails. Getters read memory only and
 * give the caller's default when the key is missing or holds another kind of value. Both stores
 * belong to the run's state, and Stores::Open gives them their files.
 */
#include "engine/Stores.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <pwd.h>
#include <system_error>

#include "engine/FileIo.h"
#include "engine/Log.h"
#include "engine/RunState.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Loads a store file as a JSON object. A missing file is an empty store. An unreadable or
// corrupt one is reported, moved aside (so the next write cannot destroy what is left of it)
// and read as empty; the result is then false.
bool LoadStoreFile(const fs::path& file, const char* what, json& values) {
  values = json::object();
  if (file.empty()) return true;
  RemoveStaleAtomicTemps(file);
  FileReadResult read = ReadWholeFile(file);
  if (read.status == FileReadResult::Status::NotFound) return true;
  std::string problem;
  if (!read.Ok()) {
    problem = read.error;
  } else {
    // With exceptions turned off, a parse failure comes back as a discarded value, which
    // is_object() also turns down.
    json parsed = json::parse(read.data, nullptr, false);
    if (parsed.is_object()) {
      values = std::move(parsed);
      return true;
    }
    problem = parsed.is_discarded() ? "not valid JSON" : "not a JSON object";
  }
  fs::path aside = CorruptAsideName(file);
  std::error_code ec;
  // If the rename fails, the bad file stays where it was and the message names no kept copy;
  // OpenStore looks for that case afterwards.
  fs::rename(file, aside, ec);
  Log::Error(std::string("Could not read the ") + what + " '" + file.string() + "' (" + problem +
             "); starting empty" + (ec ? "" : ", the old file kept as '" + aside.string() + "'"));
  return false;
}

// Serialises before it looks at the path, so a store in memory only refuses text that is not UTF-8
// just as one with a file does.
bool WriteStoreFile(const fs::path& file, const json& values) {
  std::string text;
  try {
    text = values.dump(2);  // throws on text that is not UTF-8
  } catch (const json::exception& e) {
    Log::Error("Could not store a value in '" + file.string() + "': " + e.what());
    return false;
  }
  if (file.empty()) return true;  // in memory only
  return WriteFileAtomic(file, text, 0600);
}

// Tells whether get<int>() keeps the value. Parsed non-negative integers are held as unsigned, so
// they are tested first: 3000000000 is above 2147483647 and is refused instead of wrapping. A
// float such as 2.0 is not an integer here and fails too.
bool FitsInt(const json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  if (!v.is_number_integer()) return false;
  auto n = v.get<std::int64_t>();
  return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

// Returns true when the value was refused. JSON has no form for NaN or infinity; the library would
// write null, which no float getter accepts on the next load.
bool RefuseNonFinite(const std::string& key, float value) {
  if (std::isfinite(value)) return false;
  Log::Error("Refused to store a non-finite float under key '" + key + "'");
  return true;
}

// Sets or erases one key and writes the file; on a failed write the key gets its old entry back.
bool ReplaceKey(json& values, const fs::path& file, const std::string& key, std::optional<json> entry) {
  // Stays empty when the key was absent, so undoing a failed write erases the new entry instead of
  // restoring one. The caller holds the store's mutex throughout, so no reader sees the value that
  // is rolled back.
  std::optional<json> previous;
  if (auto it = values.find(key); it != values.end()) previous = *it;
  if (entry) values[key] = std::move(*entry);
  else values.erase(key);
  if (WriteStoreFile(file, values)) return true;
  if (previous) values[key] = std::move(*previous);
  else values.erase(key);
  return false;
}

bool ClearAll(json& values, const fs::path& file) {
  json previous = json::object();
  // Swapping sets the old entries aside without copying them, and the same swap brings them back
  // if the write fails.
  previous.swap(values);
  if (WriteStoreFile(file, values)) return true;
  values.swap(previous);
  return false;
}

}  // namespace

// ---- PreferenceStore: plain JSON values; the JSON kind is the type (integer, float, string).

bool PreferenceStore::Open(fs::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
  return LoadStoreFile(file_, "preference store", values_);
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  return it != values_.end() && it->is_string() ? it->get<std::string>() : def;
}

int PreferenceStore::GetInt(const std::string& key, int def) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  return it != values_.end() && FitsInt(*it) ? it->get<int>() : def;
}

// Only a JSON float counts, so after SetInt(key, 3) this returns def. SetFloat(key, 3) is written
// as 3.0, which keeps it a float after a reload.
float PreferenceStore::GetFloat(const std::string& key, float def) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  return it != values_.end() && it->is_number_float() ? static_cast<float>(it->get<double>()) : def;
}

bool PreferenceStore::HasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.contains(key);
}

bool PreferenceStore::SetValue(const std::string& key, json value) {
  std::lock_guard lock(mutex_);
  return ReplaceKey(values_, file_, key, std::move(value));
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) { return SetValue(key, value); }
bool PreferenceStore::SetInt(const std::string& key, int value) { return SetValue(key, value); }

bool PreferenceStore::SetFloat(const std::string& key, float value) {
  if (RefuseNonFinite(key, value)) return false;
  // Each float is exact as a double, so narrowing it again in GetFloat gives back the same value.
  return SetValue(key, static_cast<double>(value));
}

bool PreferenceStore::DeleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Deleting a missing key succeeds without touching the file.
  if (!values_.contains(key)) return true;
  return ReplaceKey(values_, file_, key, std::nullopt);
}

bool PreferenceStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  return ClearAll(values_, file_);
}

// ---- SaveFile: each value is {"type": ..., "value": ...}, so a bool never reads as an int.

bool SaveFile::Open(fs::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
  return LoadStoreFile(file_, "save file", values_);
}

// Returns a copy of the value, so the callers can check and convert it after the lock is released.
// The entry must carry the asked type: {"type": "bool", "value": true} read through GetInt gives
// nothing here, and so def.
std::optional<json> SaveFile::GetTyped(const std::string& key, const char* type) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_object()) return std::nullopt;
  auto t = it->find("type");
  auto v = it->find("value");
  if (t == it->end() || v == it->end() || *t != type) return std::nullopt;
  return *v;
}

int SaveFile::GetInt(const std::string& key, int def) const {
  auto v = GetTyped(key, "int");
  return v && FitsInt(*v) ? v->get<int>() : def;
}

float SaveFile::GetFloat(const std::string& key, float def) const {
  auto v = GetTyped(key, "float");
  // The type tag already says float, so any JSON number will do: a value written as 3 in the file
  // reads as 3.0.
  return v && v->is_number() ? static_cast<float>(v->get<double>()) : def;
}

bool SaveFile::GetBool(const std::string& key, bool def) const {
  auto v = GetTyped(key, "bool");
  return v && v->is_boolean() ? v->get<bool>() : def;
}

std::string SaveFile::GetString(const std::string& key, const std::string& def) const {
  auto v = GetTyped(key, "string");
  return v && v->is_string() ? v->get<std::string>() : def;
}

json SaveFile::GetJson(const std::string& key, const json& def) const {
  auto v = GetTyped(key, "json");
  // A stored null comes back as null and not as def; GetRecord then treats it as missing.
  return v ? *v : def;
}

bool SaveFile::SetTyped(const std::string& key, const char* type, json value) {
  std::lock_guard lock(mutex_);
  // Each inner pair is a list of two that starts with a string, so the library builds an object
  // and not an array.
  return ReplaceKey(values_, file_, key, json{{"type", type}, {"value", std::move(value)}});
}

bool SaveFile::SetInt(const std::string& key, int value) { return SetTyped(key, "int", value); }

bool SaveFile::SetFloat(const std::string& key, float value) {
  if (RefuseNonFinite(key, value)) return false;
  return SetTyped(key, "float", static_cast<double>(value));
}

bool SaveFile::SetBool(const std::string& key, bool value) { return SetTyped(key, "bool", value); }
bool SaveFile::SetString(const std::string& key, const std::string& value) { return SetTyped(key, "string", value); }
bool SaveFile::SetJson(const std::string& key, const json& value) { return SetTyped(key, "json", value); }

bool SaveFile::HasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.contains(key);
}

bool SaveFile::DeleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (!values_.contains(key)) return true;
  return ReplaceKey(values_, file_, key, std::nullopt);
}

bool SaveFile::DeleteAll() {
  std::lock_guard lock(mutex_);
  return ClearAll(values_, file_);
}

// ---- Stores

namespace {
// The run's stores: in memory only until Open.
struct StoresRun {
  fs::path dataDir;
  PreferenceStore prefs;
  SaveFile save;
};
StoresRun& Run() { return RunState<StoresRun>(); }

// A store is usable when it opened, or when its bad file was moved aside and it starts empty
// (the next write cannot destroy the old file). A bad file that stayed in place is not.
template <typename Store>
bool OpenStore(Store& store, const fs::path& file) {
  if (store.Open(file)) return true;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as a file left in place.
  return fs::symlink_status(file, ec).type() == fs::file_type::not_found;
}

bool MakePrivateDirectory(const fs::path& dir) {
  std::error_code ec;
  // A directory that already exists keeps its present mode.
  if (fs::is_directory(dir, ec)) return true;
  // Missing parents get the default permissions; only the last directory is made private. An error
  // here is not checked, since the mkdir below then fails and reports it.
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    // Saved first, because building the message may change errno.
    int err = errno;
    Log::Error("Could not create the data directory '" + dir.string() + "': " +
               std::error_code(err, std::generic_category()).message());
    return false;
  }
  ::chmod(dir.c_str(), 0700);  // exactly 0700, whatever the umask
  return true;
}
}  // namespace

PreferenceStore& Stores::Prefs() { return Run().prefs; }

SaveFile& Stores::Save() { return Run().save; }

bool Stores::Open(const fs::path& dataDir) {
  StoresRun& run = Run();
  run.dataDir = dataDir;
  bool ok = MakePrivateDirectory(dataDir);
  // OpenStore stands to the left of && so that it runs even when ok is already false; one failure
  // does not keep the other store from opening.
  ok = OpenStore(run.prefs, dataDir / "prefs.json") && ok;
  ok = OpenStore(run.save, dataDir / "save.json") && ok;
  return ok;
}

const fs::path& Stores::DataDir() {
  static const fs::path none;  // no engine runs: no directory is open
  // Looks the state up and allows for there being none, where Run() above hands back a reference.
  const StoresRun* run = FindRunState<StoresRun>();
  return run ? run->dataDir : none;
}

fs::path DefaultDataDir() {
  // XDG base-directory rules: a relative XDG_DATA_HOME is to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "vorlakin";
  const char* home = std::getenv("HOME");
  // Without HOME the user's passwd entry is tried, and after that a folder under the current
  // directory.
  if (!home || !*home) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  if (!home || !*home) {
    std::error_code ec;
    return fs::current_path(ec) / "vorlakin-data";
  }
  return fs::path(home) / ".local" / "share" / "vorlakin";
}

}  // namespace engine
