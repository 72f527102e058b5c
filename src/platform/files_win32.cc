#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/files.h"

namespace tieba {
namespace {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// The interrupt handler runs on a thread of its own and may take the lock
// while the main thread holds it only to change the path.
std::mutex temporary_lock;
std::wstring temporary_path;

void set_temporary(std::wstring path) {
  std::lock_guard<std::mutex> hold(temporary_lock);
  temporary_path = std::move(path);
}

}  // namespace

std::error_code write_file_synced(const std::filesystem::path& path, std::string_view body) {
  // Shared for deletion, so that the interrupt handler can remove it while
  // it is being written.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  std::error_code error;
  while (!body.empty() && !error) {
    DWORD chunk = body.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(body.size());
    DWORD written = 0;
    if (!WriteFile(file, body.data(), chunk, &written, nullptr)) {
      error = last_error();
    } else if (written == 0) {
      error = std::make_error_code(std::errc::io_error);
    }
    body.remove_prefix(written);
  }
  if (!error && !FlushFileBuffers(file)) error = last_error();
  if (!CloseHandle(file) && !error) error = last_error();
  return error;
}

std::error_code create_folders(const std::filesystem::path& folder) {
  std::error_code ignored;
  if (folder.empty() || std::filesystem::is_directory(folder, ignored)) return {};
  const std::filesystem::path parent = folder.parent_path();
  if (parent != folder) {
    if (std::error_code error = create_folders(parent)) return error;
  }
  if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
    return {};
  }
  return last_error();
}

// Windows offers a program no way to flush a folder's entries: a folder
// cannot be opened for FlushFileBuffers, and MOVEFILE_WRITE_THROUGH only
// concerns moves between volumes. The rename stands as the file system
// records it.
std::error_code sync_folder(const std::filesystem::path&) { return {}; }

unsigned long current_process_id() { return static_cast<unsigned long>(GetCurrentProcessId()); }

bool process_gone(unsigned long pid) {
  if (pid == 0 || pid > 0xFFFFFFFFul) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Windows answers ERROR_INVALID_PARAMETER for an id that no process has.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

TemporaryFile::TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {
  set_temporary(path_.wstring());
}

TemporaryFile::~TemporaryFile() {
  DeleteFileW(path_.c_str());
  set_temporary({});
}

void remove_temporary_file() {
  std::lock_guard<std::mutex> hold(temporary_lock);
  if (!temporary_path.empty()) DeleteFileW(temporary_path.c_str());
}

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The lock is on one byte far past any data: LockFileEx locks are
// mandatory, and reading and writing the data must stay open to others.
OVERLAPPED lock_place() {
  OVERLAPPED place{};
  place.Offset = 0;
  place.OffsetHigh = 0x40000000;
  return place;
}

OVERLAPPED at(std::uintmax_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

bool same_file(HANDLE held, const std::filesystem::path& path) {
  HANDLE named = CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  const bool same = GetFileInformationByHandle(held, &a) && GetFileInformationByHandle(named, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

std::intptr_t locked_file(const std::filesystem::path& path, std::error_code& error,
                          std::error_code& refused) {
  for (;;) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | FILE_APPEND_DATA, share_all, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      error = last_error();
      return 0;
    }
    OVERLAPPED place = lock_place();
    refused.clear();
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place)) {
      const DWORD code = GetLastError();
      // A share whose server keeps no locks: the file is used unlocked.
      if (code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION) {
        refused = last_error();
      } else {
        error = last_error();
        CloseHandle(file);
        return 0;
      }
    }
    // Another program may have put a new file in its place meanwhile.
    if (same_file(file, path)) return reinterpret_cast<std::intptr_t>(file);
    CloseHandle(file);
  }
}

}  // namespace

LockedFile::LockedFile(const std::filesystem::path& path, std::error_code& error)
    : handle_(locked_file(path, error, refused_)) {}

LockedFile::~LockedFile() {
  if (handle_ == 0) return;
  OVERLAPPED place = lock_place();
  if (!refused_) UnlockFileEx(handle_of(handle_), 0, 1, 0, &place);
  CloseHandle(handle_of(handle_));
}

std::error_code LockedFile::size(std::uintmax_t& size) const {
  LARGE_INTEGER value{};
  if (!GetFileSizeEx(handle_of(handle_), &value)) return last_error();
  size = static_cast<std::uintmax_t>(value.QuadPart);
  return {};
}

std::error_code LockedFile::read_at(std::uintmax_t offset, std::size_t length,
                                    std::string& out) const {
  out.resize(length);
  std::size_t got = 0;
  while (got < length) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length - got, 1u << 30));
    DWORD n = 0;
    OVERLAPPED place = at(offset + got);
    if (!ReadFile(handle_of(handle_), out.data() + got, chunk, &n, &place)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return last_error();
    }
    if (n == 0) break;
    got += n;
  }
  out.resize(got);
  return {};
}

// The handle holds FILE_APPEND_DATA and not FILE_WRITE_DATA: the system
// puts every write at the end of the file as it then stands, whoever else
// writes to it meanwhile.
std::error_code LockedFile::append(std::string_view bytes) {
  std::uintmax_t before = 0;
  if (std::error_code error = size(before)) return error;
  std::error_code error;
  while (!bytes.empty() && !error) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle_of(handle_), bytes.data(), chunk, &written, nullptr)) {
      error = last_error();
    } else if (written == 0) {
      error = std::make_error_code(std::errc::io_error);
    }
    bytes.remove_prefix(written);
  }
  if (!error && !FlushFileBuffers(handle_of(handle_))) error = last_error();
  // A full disk: the part written goes again.
  if (error) cut(before);
  return error;
}

std::error_code LockedFile::cut(std::uintmax_t size) {
  // Setting the end takes FILE_WRITE_DATA, which the appending handle
  // leaves out: a second handle on the same file has it.
  HANDLE writer = ReOpenFile(handle_of(handle_), GENERIC_WRITE, share_all, 0);
  if (writer == INVALID_HANDLE_VALUE) return last_error();
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  std::error_code error;
  if (!SetFileInformationByHandle(writer, FileEndOfFileInfo, &end, sizeof end) ||
      !FlushFileBuffers(writer)) {
    error = last_error();
  }
  CloseHandle(writer);
  return error;
}

}  // namespace tieba
