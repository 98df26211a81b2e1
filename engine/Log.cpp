/*
 * Sends each log line to one process-wide sink and supplies the terminal and capturing sinks. The
 * level shortcuts and the exception helpers all end in Log::Write, which fetches the current sink
 * under gSinkMutex and calls it after unlocking. CaptureLogSink guards its lines with a mutex of
 * its own.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {

namespace {
std::mutex gSinkMutex;
// Built on first use, so logging works even while other statics are being constructed. Callers
// hold gSinkMutex while they touch the slot.
std::shared_ptr<ILogSink>& SinkSlot() {
  static std::shared_ptr<ILogSink> sink = std::make_shared<TerminalLogSink>();
  return sink;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Exception: return "exception";
  }
  return "?";
}

void TerminalLogSink::Write(LogLevel level, std::string_view text) {
  if (!verbose_ && (level == LogLevel::Info || level == LogLevel::Warning)) return;
  // A string_view need not end in a null character, so the length is passed along with the
  // pointer.
  std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

void CaptureLogSink::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> CaptureLogSink::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> CaptureLogSink::Texts(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

bool CaptureLogSink::Contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

size_t CaptureLogSink::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& l : lines_) n += l.level == level;
  return n;
}

void CaptureLogSink::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void Log::Write(LogLevel level, std::string_view text) {
  // The copy keeps the sink alive if another thread replaces it meanwhile. Writing outside the
  // lock lets a sink log or swap sinks itself without deadlock, but also means that Write on one
  // sink can run on several threads at once.
  std::shared_ptr<ILogSink> sink;
  {
    std::lock_guard lock(gSinkMutex);
    sink = SinkSlot();
  }
  sink->Write(level, text);
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::Exception(std::string_view text) { Write(LogLevel::Exception, text); }

void Log::Exception(const std::exception& e, std::string_view context) {
  std::string text(context);
  if (!text.empty()) text += ": ";
  text += e.what();
  Write(LogLevel::Exception, text);
}

void Log::CurrentException(std::string_view context) {
  try {
    // Rethrows the exception being handled just to learn its type; with none in flight, this ends
    // the program through std::terminate.
    throw;
  } catch (const std::exception& e) {
    Exception(e, context);
  } catch (...) {
    std::string text(context);
    if (!text.empty()) text += ": ";
    text += "unknown exception";
    Write(LogLevel::Exception, text);
  }
}

std::shared_ptr<ILogSink> Log::SetSink(std::shared_ptr<ILogSink> sink) {
  // Null stands for a quiet terminal sink, which keeps the slot non-null for Write.
  if (!sink) sink = std::make_shared<TerminalLogSink>();
  std::lock_guard lock(gSinkMutex);
  auto previous = SinkSlot();
  SinkSlot() = std::move(sink);
  return previous;
}

std::shared_ptr<ILogSink> Log::Sink() {
  std::lock_guard lock(gSinkMutex);
  return SinkSlot();
}

bool Guard(std::string_view context, const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    Log::CurrentException(context);
    return false;
  }
}

}  // namespace engine
