#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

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

std::error_code sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  std::error_code error;
  if (::fsync(fd) != 0) error = last_error();
  ::close(fd);
  return error;
}

// A path too long for the buffer is not removed on a hasty exit.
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

}  // namespace tieba
