#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace tieba {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

std::error_code write_all(int fd, std::string_view body) {
  while (!body.empty()) {
    ssize_t n = ::write(fd, body.data(), body.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    body.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// The path the signal handler removes, under a sequence count that is odd
// while the path changes: the handler takes its copy only when the count is
// even and the same before and after the copy.
char temporary_path[PATH_MAX];
std::atomic<unsigned> temporary_sequence{0};
std::atomic<bool> temporary_set{false};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void set_temporary(const char* path) {
  temporary_sequence.fetch_add(1);
  temporary_set.store(path != nullptr);
  if (path != nullptr) std::strcpy(temporary_path, path);
  temporary_sequence.fetch_add(1);
}

}  // namespace

std::error_code write_file_synced(const std::filesystem::path& path, std::string_view body) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return last_error();
  std::error_code error = write_all(fd, body);
  // The data and the size of a new file; its name is the folder's business.
  if (!error && ::fdatasync(fd) != 0) error = last_error();
  if (::close(fd) != 0 && !error) error = last_error();
  return error;
}

std::error_code create_folders(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return error;
}

std::error_code sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  std::error_code error;
  if (::fsync(fd) != 0) error = last_error();
  ::close(fd);
  return error;
}

// A path too long for the buffer is not removed on a hasty exit.
unsigned long current_process_id() { return static_cast<unsigned long>(::getpid()); }

bool process_gone(unsigned long pid) {
  if (pid == 0 || pid > static_cast<unsigned long>(INT_MAX)) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

TemporaryFile::TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {
  if (path_.native().size() < sizeof temporary_path) set_temporary(path_.c_str());
}

TemporaryFile::~TemporaryFile() {
  ::unlink(path_.c_str());
  set_temporary(nullptr);
}

void remove_temporary_file() {
  char copy[sizeof temporary_path];
  unsigned before = temporary_sequence.load();
  if (before % 2 != 0 || !temporary_set.load()) return;
  for (std::size_t i = 0; i < sizeof copy; ++i) copy[i] = temporary_path[i];
  if (temporary_sequence.load() != before) return;
  copy[sizeof copy - 1] = '\0';
  ::unlink(copy);
}

namespace {

int locked_file(const std::filesystem::path& path, std::error_code& error,
                std::error_code& refused) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = last_error();
      return -1;
    }
    // A lock of the open file on the byte that Windows runs lock: Wine
    // takes a POSIX lock there for LockFileEx, so that runs under Wine and
    // runs on Linux wait for each other on one folder.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(std::uint64_t{1} << 62);
    lock.l_len = 1;
    int locked;
    do {
      locked = ::fcntl(fd, F_OFD_SETLKW, &lock);
    } while (locked != 0 && errno == EINTR);
    // NFS without its lock daemon, some SMB mounts: the file is used unlocked.
    refused.clear();
    if (locked != 0 && errno == ENOLCK) {
      refused = last_error();
      locked = 0;
    }
    struct stat held {
    }, named{};
    if (locked != 0 || ::fstat(fd, &held) != 0) {
      error = last_error();
      ::close(fd);
      return -1;
    }
    // Another program may have put a new file in its place meanwhile.
    if (::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      return fd;
    }
    ::close(fd);
  }
}

}  // namespace

LockedFile::LockedFile(const std::filesystem::path& path, std::error_code& error)
    : handle_(locked_file(path, error, refused_)) {}

LockedFile::~LockedFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));  // closing releases the lock
}

std::error_code LockedFile::size(std::uintmax_t& size) const {
  struct stat status {};
  if (::fstat(static_cast<int>(handle_), &status) != 0) return last_error();
  size = static_cast<std::uintmax_t>(status.st_size);
  return {};
}

std::error_code LockedFile::read_at(std::uintmax_t offset, std::size_t length,
                                    std::string& out) const {
  out.resize(length);
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(static_cast<int>(handle_), out.data() + got, length - got,
                              static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return {};
}

std::error_code LockedFile::append(std::string_view bytes) {
  const int fd = static_cast<int>(handle_);
  std::uintmax_t before = 0;
  if (std::error_code error = size(before)) return error;
  std::error_code error = write_all(fd, bytes);
  if (!error && ::fdatasync(fd) != 0) error = last_error();
  // A full disk or a file size limit: the part written goes again.
  if (error) cut(before);
  return error;
}

std::error_code LockedFile::cut(std::uintmax_t size) {
  const int fd = static_cast<int>(handle_);
  int cut;
  do {
    cut = ::ftruncate(fd, static_cast<off_t>(size));
  } while (cut != 0 && errno == EINTR);
  if (cut != 0 || ::fdatasync(fd) != 0) return last_error();
  return {};
}

}  // namespace tieba
