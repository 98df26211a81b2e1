/*
 * Checks how log calls turn into engine log entries. One test compares the coloured text
 * FormatLine builds; the other captures the engine log and expects info and warning calls to leave
 * it empty. Errors must arrive as formatted lines and exceptions as entries of their own level.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/QelvLog.h"
#include "engine/Log.h"

using core::QelvLog;
using engine::LogLevel;

TEST(QelvLogTest, ErrorLineFormat) {
  struct Case {
    const char* color;
    const char* system;
    const char* message;
    const char* line;
  };
  // Parts go in as they stand: a system name that already has brackets gets a second pair, and
  // empty parts still leave the brackets and the space.
  const Case cases[] = {
      {"red", "QelvGameSettings", "QelvSettings Not Loaded == null",
       "<color=red>[QelvGameSettings] QelvSettings Not Loaded == null</color>"},
      {"red", "[Qelv] loading error: ", "boom", "<color=red>[[Qelv] loading error: ] boom</color>"},
      {"#1a73a3", "", "", "<color=#1a73a3>[] </color>"},
      {"orange", "sys", "Загрузка...", "<color=orange>[sys] Загрузка...</color>"},
  };
  for (const Case& c : cases) EXPECT_EQ(QelvLog::FormatLine(c.color, c.system, c.message), c.line);
}

TEST(QelvLogTest, OnlyErrorsAndExceptionsReachTheEngineLog) {
  auto sink = std::make_shared<engine::CaptureLogSink>();
  engine::ScopedLogSink scoped(sink);
  QelvLog::Log("sys", "info");
  QelvLog::Log("blue", "sys", "info");
  QelvLog::LogWarning("sys", "warn");
  QelvLog::LogWarning("orange", "sys", "warn");
  EXPECT_TRUE(sink->Lines().empty());

  QelvLog::LogError("QelvGameSettings", "QelvSettings Not Loaded == null");
  QelvLog::LogError("blue", "sys", "coloured");
  QelvLog::LogException(std::runtime_error("thrown"));
  try {
    throw std::logic_error("current");
  } catch (...) {
    // Takes no argument, so it must run inside a catch block, where an exception is current.
    QelvLog::LogCurrentException();
  }
  // Red is the colour used when the caller gives none.
  EXPECT_EQ(sink->Texts(LogLevel::Error),
            (std::vector<std::string>{"<color=red>[QelvGameSettings] QelvSettings Not Loaded == null</color>",
                                      "<color=blue>[sys] coloured</color>"}));
  EXPECT_EQ(sink->Count(LogLevel::Exception), 2u);
  EXPECT_TRUE(sink->Contains(LogLevel::Exception, "thrown"));
  EXPECT_TRUE(sink->Contains(LogLevel::Exception, "current"));
}
