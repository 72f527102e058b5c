// Files that must outlive a power failure, must not outlive the program, or
// are shared by several runs at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tieba {

// Writes `body` to `path`, created or emptied, and flushes it to the disk
// before returning.
std::error_code write_file_synced(const std::filesystem::path& path, std::string_view body);

// Makes `folder` and the folders above it that are missing, as
// std::filesystem::create_directories does, failing with the system's own
// code: on Windows the C runtime's would take a write-protected disk for a
// denied access. A file in the way may give no error: check the folder.
std::error_code create_folders(const std::filesystem::path& folder);

// Flushes the folder's own entries to the disk, so that a file just renamed
// into it is still there after a power failure.
std::error_code sync_folder(const std::filesystem::path& folder);

// A name for a temporary file beside `target` that no other run uses while
// this one lives: ".<name>.<process id>.part".
std::filesystem::path temporary_beside(const std::filesystem::path& target);
unsigned long current_process_id();

// True when no process of id `pid` runs on this machine now; false when one
// does or when that cannot be told.
bool process_gone(unsigned long pid);

// Removes the temporary files of temporary_beside in `folder` that a run
// which no longer lives left there, killed before it could remove them:
// those whose process is gone (process_gone) and that nobody has written
// to for ten minutes, so that a file of a run on another machine or under
// another system sharing the folder, with its own process ids, stays while
// that run may still write it. Any failure is passed over.
void remove_stale_temporaries(const std::filesystem::path& folder);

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

// A file that runs add to one after another: opened for reading and
// appending, created when missing, and locked for this process alone until
// the LockedFile ends: a lock on a byte far past any data, so that reading
// and writing by others stay possible (an open file description lock on
// POSIX; LockFileEx on Windows, which Wine keeps as a POSIX lock on the same
// byte, so that Linux runs and runs under Wine exclude each other too).
// Every run takes the lock before it reads or adds. A file that another
// program renamed over `path` after it was opened is opened anew, so that
// the lock is always on the file under that name. Other programs may read
// it and write it while it is open; on Windows it is shared for that.
// Where the system keeps no locks (ENOLCK: NFS without its lock daemon,
// some SMB shares) the file is opened unlocked, and says so.
class LockedFile {
 public:
  // Waits for the lock; sets `error` when the file cannot be opened or
  // locked.
  LockedFile(const std::filesystem::path& path, std::error_code& error);
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Why the system refused the lock, when the file is open without one.
  const std::error_code& lock_refused() const { return refused_; }

  std::error_code size(std::uintmax_t& size) const;
  // Reads up to `length` bytes from `offset` into `out`, fewer at the end.
  std::error_code read_at(std::uintmax_t offset, std::size_t length, std::string& out) const;
  // Writes `bytes` at the end, as the system appends, and flushes them to
  // the disk. When any of that fails the file is cut back to its size
  // before, so that it holds all of the bytes or none of them.
  std::error_code append(std::string_view bytes);
  // Cuts the file to its first `size` bytes and flushes it to the disk.
  std::error_code cut(std::uintmax_t size);

 private:
  std::error_code refused_;
  std::intptr_t handle_;
};

// Removes the file of the TemporaryFile that lives, if one does. For the
// interrupt handler just before it ends the program: async-signal-safe on
// POSIX, callable from the handler's own thread on Windows.
void remove_temporary_file();

}  // namespace tieba
