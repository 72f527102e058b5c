// Files that must outlive a power failure or must not outlive the program.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace tieba {

// Writes `body` to `path`, created or emptied, and flushes it to the disk
// before returning.
std::error_code write_file_synced(const std::filesystem::path& path, std::string_view body);

// Flushes the folder's own entries to the disk, so that a file just renamed
// into it is still there after a power failure.
std::error_code sync_folder(const std::filesystem::path& folder);

// A file on its way to its final name. The file at `path` is removed when the
// TemporaryFile ends, and also when the program ends at once on a second
// interrupt while it lives. At most one lives at a time.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Removes the file of the TemporaryFile that lives, if one does. For the
// interrupt handler just before it ends the program: async-signal-safe on
// POSIX, callable from the handler's own thread on Windows.
void remove_temporary_file();

}  // namespace tieba
