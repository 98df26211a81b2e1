/*
 * Writes events as JSON lines to one file shared by the whole process. Open, Close, IsOpen and
 * Write take the same mutex, so the file cannot be closed halfway through a line. Write builds the
 * full line in memory before it touches the file.
 */
#include "network/client/PointsJournal.h"

#include <cstdio>
#include <mutex>

namespace network {

namespace {

struct JournalFile {
  std::mutex mutex;
  std::FILE* file = nullptr;
};

JournalFile& Journal() {
  static JournalFile journal;
  return journal;
}

void AppendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

}  // namespace

bool PointsJournal::Open(const std::filesystem::path& file) {
  JournalFile& journal = Journal();
  std::lock_guard lock(journal.mutex);
  // Opening again closes the earlier file first; if the new one cannot be opened, the journal is
  // left closed.
  if (journal.file) std::fclose(journal.file);
  journal.file = std::fopen(file.c_str(), "a");
  return journal.file != nullptr;
}

void PointsJournal::Close() {
  JournalFile& journal = Journal();
  std::lock_guard lock(journal.mutex);
  if (journal.file) std::fclose(journal.file);
  journal.file = nullptr;
}

bool PointsJournal::IsOpen() {
  JournalFile& journal = Journal();
  std::lock_guard lock(journal.mutex);
  return journal.file != nullptr;
}

void PointsJournal::Write(const char* event, std::initializer_list<Field> fields) {
  JournalFile& journal = Journal();
  std::lock_guard lock(journal.mutex);
  if (!journal.file) return;
  std::string line = "{\"event\":";
  AppendQuoted(line, event);
  // The event always comes first, so a comma can precede each field: event "sent" with points 5
  // gives {"event":"sent","points":5}.
  for (const Field& field : fields) {
    line += ',';
    AppendQuoted(line, field.name);
    line += ':';
    if (const auto* text = std::get_if<std::string>(&field.value)) AppendQuoted(line, *text);
    else if (const auto* number = std::get_if<std::int64_t>(&field.value)) line += std::to_string(*number);
    else line += std::get<bool>(field.value) ? "true" : "false";
  }
  line += "}\n";
  std::fputs(line.c_str(), journal.file);
  std::fflush(journal.file);
}

}  // namespace network
