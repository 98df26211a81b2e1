/*
 * Joins errors into one coloured line for the engine log, while exceptions go there without colour
 * or system name. The shorter LogError overload only fills in defaultErrorColor, so every error
 * line is built by FormatLine.
 */
#include "core/QelvLog.h"

#include "engine/Log.h"

namespace core {

void QelvLog::Log(std::string_view, std::string_view) {}
void QelvLog::Log(std::string_view, std::string_view, std::string_view) {}
void QelvLog::LogWarning(std::string_view, std::string_view) {}
void QelvLog::LogWarning(std::string_view, std::string_view, std::string_view) {}

std::string QelvLog::FormatLine(std::string_view color, std::string_view system, std::string_view message) {
  std::string line;
  // The fixed markup takes 7 + 2 + 2 + 8 = 19 characters, so 20 spare ones spare the appends a
  // second allocation.
  line.reserve(color.size() + system.size() + message.size() + 20);
  line += "<color=";
  line += color;
  line += ">[";
  line += system;
  line += "] ";
  line += message;
  line += "</color>";
  return line;
}

void QelvLog::LogError(std::string_view color, std::string_view system, std::string_view message) {
  engine::Log::Error(FormatLine(color, system, message));
}

void QelvLog::LogError(std::string_view system, std::string_view message) {
  LogError(defaultErrorColor, system, message);
}

void QelvLog::LogException(const std::exception& e) { engine::Log::Exception(e); }

void QelvLog::LogException(std::exception_ptr e) {
  // Rethrowing a null exception_ptr is undefined behaviour, so an empty one is dropped.
  if (!e) return;
  try {
    std::rethrow_exception(e);
  } catch (...) {
    engine::Log::CurrentException();
  }
}

void QelvLog::LogCurrentException() { engine::Log::CurrentException(); }

}  // namespace core
