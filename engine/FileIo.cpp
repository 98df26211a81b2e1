/*
 * Reads whole files and replaces them in one step. A write goes to a temporary file in the
 * target's directory, which is synced and closed, shown to the test hook if one is set, and then
 * renamed over the target. The low-level steps hand back errno values and their callers log them.
 * Writing and the cleanup of leftovers share one name prefix, so the two must change together.
 */
#include "engine/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::mutex gHookMutex;
std::function<bool(const fs::path&)> gBeforeRename;

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Closes a descriptor on every path out of a function.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Clearing fd_ keeps the destructor from closing the same number again after another open may
  // have been given it. The result is returned because close can report a late write error.
  int Close() {
    int rc = 0;
    if (fd_ >= 0) rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Returns 0 or the errno of the first step that failed.
int WriteAllAndSync(int fd, const std::string& text, unsigned mode) {
  // mkostemp creates the file as 0600, and fchmod, unlike a mode passed to open, is not narrowed
  // by the umask.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return errno;
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take only part of the data: of 10000 bytes, a call that takes 4096 leaves 5904
    // for the next round.
    p += n;
    left -= static_cast<size_t>(n);
  }
  // This has to precede the caller's rename, or a crash could leave the final name on data that
  // never reached the disk.
  if (::fsync(fd) != 0) return errno;
  return 0;
}

bool Fail(const fs::path& path, const std::string& step, int err) {
  Log::Error("Could not write file '" + path.string() + "' (" + step + "): " + ErrnoText(err));
  return false;
}

}  // namespace

FileReadResult ReadWholeFile(const fs::path& path) {
  FileReadResult result;
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) {
    int err = errno;
    result.status = err == ENOENT ? FileReadResult::Status::NotFound : FileReadResult::Status::Failed;
    result.error = "could not open '" + path.string() + "': " + ErrnoText(err);
    return result;
  }
  struct stat st {};
  // Opening a directory read-only succeeds, so the type is checked here; status keeps its default,
  // Failed.
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    result.error = "'" + path.string() + "' is not a regular file";
    return result;
  }
  std::string data;
  // The size only reserves memory. The loop reads until end of file, so a file that has grown
  // since is still read whole.
  data.reserve(static_cast<size_t>(st.st_size));
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
    if (n < 0) {
      int err = errno;
      if (err == EINTR) continue;
      result.error = "could not read '" + path.string() + "': " + ErrnoText(err);
      return result;
    }
    if (n == 0) break;
    data.append(buffer.data(), static_cast<size_t>(n));
  }
  result.status = FileReadResult::Status::Ok;
  result.data = std::move(data);
  return result;
}

std::string AtomicTempPrefix(const fs::path& path) { return "." + path.filename().string() + ".tmp-"; }

bool WriteFileAtomic(const fs::path& path, const std::string& text, unsigned mode) {
  if (path.filename().empty()) return Fail(path, "no file name", EINVAL);
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  // The temporary file sits beside the target because rename replaces atomically only within one
  // file system.
  std::string temp = (dir / (AtomicTempPrefix(path) + "XXXXXX")).string();
  FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.Valid()) {
    int err = errno;
    return Fail(path, "create temporary file", err);
  }

  int err = WriteAllAndSync(fd.Get(), text, mode);
  if (fd.Close() != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return Fail(path, "write temporary file", err);
  }

  // The hook is copied under the lock but called outside it, so it may itself replace or remove
  // the hook without deadlock.
  std::function<bool(const fs::path&)> hook;
  {
    std::lock_guard lock(gHookMutex);
    hook = gBeforeRename;
  }
  if (hook && !hook(fs::path(temp))) {
    Log::Error("Write of '" + path.string() + "' interrupted before the rename");
    return false;
  }

  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return Fail(path, "rename", err);
  }
  // The rename is only durable once the directory entry is on disk.
  FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd.Valid() || ::fsync(dirFd.Get()) != 0) {
    int err = errno;
    Log::Warning("Could not sync directory '" + dir.string() + "': " + ErrnoText(err));
  }
  return true;
}

void SetAtomicWriteHookForTests(std::function<bool(const fs::path& temp)> beforeRename) {
  std::lock_guard lock(gHookMutex);
  gBeforeRename = std::move(beforeRename);
}

fs::path CorruptAsideName(const fs::path& file) {
  fs::path aside = file;
  aside += ".corrupt";
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link also counts as a taken name.
  for (int n = 1; fs::symlink_status(aside, ec).type() != fs::file_type::not_found; ++n) {
    aside = file;
    aside += ".corrupt." + std::to_string(n);
  }
  return aside;
}

void RemoveStaleAtomicTemps(const fs::path& path) {
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  const std::string prefix = AtomicTempPrefix(path);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // mkostemp fills in six characters: for "save.json" the prefix has 15, so a leftover has 21.
    // The temporary file of a write still running matches too, so this must not run alongside one.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      std::error_code removeError;
      fs::remove(it->path(), removeError);
    }
  }
}

}  // namespace engine
