// The core's and analytics' log facade: every line names the writing system and carries a colour
// for the console. Only errors and exceptions produce output; info and warning calls are accepted
// and write nothing, so call sites can stay verbose without flooding the terminal.
#pragma once
#include <exception>
#include <string>
#include <string_view>

namespace core {

class QelvLog {
 public:
  static inline std::string defaultColor = "gray";
  static inline std::string defaultErrorColor = "red";
  static inline std::string defaultWarningColor = "orange";

  static void Log(std::string_view system, std::string_view message);
  static void Log(std::string_view color, std::string_view system, std::string_view message);
  static void LogWarning(std::string_view system, std::string_view message);
  static void LogWarning(std::string_view color, std::string_view system, std::string_view message);
  static void LogError(std::string_view color, std::string_view system, std::string_view message);
  static void LogError(std::string_view system, std::string_view message);
  static void LogException(const std::exception& e);
  static void LogException(std::exception_ptr e);
  // Logs the exception being handled; call inside a catch block.
  static void LogCurrentException();

  // "<color=red>[system] message</color>": a system that carries brackets already gets them twice.
  static std::string FormatLine(std::string_view color, std::string_view system, std::string_view message);
};

}  // namespace core
