// --log FILE: every line of the engine's log, info included, appended to a file as
// "LEVEL text", while the terminal still gets what it always gets.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "engine/Log.h"

namespace app {

class FileLogSink : public engine::ILogSink {
 public:
  FileLogSink(const std::filesystem::path& file, std::shared_ptr<engine::ILogSink> next);
  bool IsOpen() const { return out_.is_open(); }
  void Write(engine::LogLevel level, std::string_view text) override;

 private:
  std::mutex mutex_;
  std::ofstream out_;
  std::shared_ptr<engine::ILogSink> next_;
};

}  // namespace app
