#include "app/LogFile.h"

namespace app {

FileLogSink::FileLogSink(const std::filesystem::path& file, std::shared_ptr<engine::ILogSink> next)
    : out_(file, std::ios::app), next_(std::move(next)) {}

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
