#include "app/LogFile.h"

#include <sys/stat.h>

#include <vector>

namespace app {

namespace {
// The log usually lives in the data directory, which the stores make only later: folders made
// for it here are private, as the stores would make them, so an early log never widens who may
// read the data directory.
std::ofstream OpenAppending(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (auto dir = file.parent_path(); !dir.empty() && !std::filesystem::exists(dir, ec); dir = dir.parent_path()) {
    missing.push_back(dir);
    if (dir == dir.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) ::mkdir(it->c_str(), 0700);
  return std::ofstream(file, std::ios::app);
}
}  // namespace

FileLogSink::FileLogSink(const std::filesystem::path& file, std::shared_ptr<engine::ILogSink> next)
    : out_(OpenAppending(file)), next_(std::move(next)) {}

void FileLogSink::Write(engine::LogLevel level, std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    if (out_) {
      out_ << engine::LogLevelName(level) << ' ' << text << '\n';
      out_.flush();
    }
  }
  if (next_) next_->Write(level, text);
}

}  // namespace app
