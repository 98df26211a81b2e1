// Whole-file reads and crash-safe whole-file writes, used by the stores and the resources.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

struct FileReadResult {
  enum class Status { Ok, NotFound, Failed };
  Status status = Status::Failed;
  std::string data;
  std::string error;  // why it failed, naming the file; empty when Ok
  bool Ok() const { return status == Status::Ok; }
};

// Reads a regular file whole. A missing file is NotFound; anything else that stops the read
// (permissions, a directory in its place, an I/O error) is Failed with the reason.
FileReadResult ReadWholeFile(const std::filesystem::path& path);

// Writes text to path atomically: a temporary file beside it, flushed, synced and renamed
// over it, then the directory synced, so a crash leaves either the old file or the new one.
// The new file gets exactly `mode`. Returns false (logging why, and leaving the old file) on
// any failure.
bool WriteFileAtomic(const std::filesystem::path& path, const std::string& text, unsigned mode = 0600);

// Tests only: the hook runs after the temporary file is written and synced, before the
// rename. Returning false stops the write there as a crash would: the temporary file stays,
// the target is untouched and the write reports failure. An empty function removes the hook.
void SetAtomicWriteHookForTests(std::function<bool(const std::filesystem::path& temp)> beforeRename);

// The prefix of the temporary files that WriteFileAtomic leaves only when interrupted.
std::string AtomicTempPrefix(const std::filesystem::path& path);

// Removes temporary files that an interrupted WriteFileAtomic of path left behind.
void RemoveStaleAtomicTemps(const std::filesystem::path& path);

// Where to move an unreadable file aside: the first free name of "<file>.corrupt",
// "<file>.corrupt.1", ..., so an earlier bad file kept aside is never overwritten by a later one.
std::filesystem::path CorruptAsideName(const std::filesystem::path& file);

}  // namespace engine
