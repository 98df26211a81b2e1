// The engine's log: info, warning, error and exception channels into a replaceable sink.
// The app writes to the terminal; tests capture lines. Thread-safe. The sink is the process's
// (one terminal, one capture in scope at a time), not a run's.
#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class ILogSink {
 public:
  virtual ~ILogSink() = default;
  virtual void Write(LogLevel level, std::string_view text) = 0;
};

// Prints errors and exceptions to stderr; info and warnings only when verbose.
class TerminalLogSink : public ILogSink {
 public:
  explicit TerminalLogSink(bool verbose = false) : verbose_(verbose) {}
  void Write(LogLevel level, std::string_view text) override;

 private:
  bool verbose_;
};

// Keeps every line, for tests.
class CaptureLogSink : public ILogSink {
 public:
  void Write(LogLevel level, std::string_view text) override;
  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts(LogLevel level) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  size_t Count(LogLevel level) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Exception(std::string_view text);
  static void Exception(const std::exception& e, std::string_view context = {});
  // Logs the exception that is being handled (call inside a catch block).
  static void CurrentException(std::string_view context = {});
  static void Write(LogLevel level, std::string_view text);

  // Replaces the sink; returns the previous one. Never null.
  static std::shared_ptr<ILogSink> SetSink(std::shared_ptr<ILogSink> sink);
  static std::shared_ptr<ILogSink> Sink();
};

// Installs a sink for a scope and restores the previous one.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(std::shared_ptr<ILogSink> sink) : previous_(Log::SetSink(std::move(sink))) {}
  ~ScopedLogSink() { Log::SetSink(previous_); }
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  std::shared_ptr<ILogSink> previous_;
};

// Runs fn; an exception is written to the exception log with the context and swallowed.
// Returns false when fn threw.
bool Guard(std::string_view context, const std::function<void()>& fn);

}  // namespace engine
