// The save file and the preference store read from a file on disk: a damaged file must be
// moved aside and read as empty, never crash the start.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Stores.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

fs::path WorkDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("vorlakin-fuzz-stores-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void Write(const fs::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path dir = WorkDir();
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(dir, ec)) fs::remove(entry.path(), ec);
  std::string_view text = fuzz::AsText(data, size);

  Write(dir / "prefs.json", text);
  engine::PreferenceStore prefs;
  bool prefsRead = prefs.Open(dir / "prefs.json");
  (void)prefs.GetString("saved_account");
  (void)prefs.GetInt("AppOpenCount");
  (void)prefs.GetFloat("volume");
  // A store that could not read its file starts empty (its writes, synced to disk, are left to
  // the crash tests: here they would only slow the run).
  if (!prefsRead && prefs.HasKey("saved_account")) __builtin_trap();

  Write(dir / "save.json", text);
  engine::SaveFile save;
  bool saveRead = save.Open(dir / "save.json");
  (void)save.GetInt("CurrentUserGameLevel");
  (void)save.GetBool("Sound");
  (void)save.GetString("name");
  (void)save.GetJson("upgrades");
  if (!saveRead && save.HasKey("CurrentUserGameLevel")) __builtin_trap();
  return 0;
}
