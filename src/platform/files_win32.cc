#include <windows.h>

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

// Windows offers a program no way to flush a folder's entries: a folder
// cannot be opened for FlushFileBuffers, and MOVEFILE_WRITE_THROUGH only
// concerns moves between volumes. The rename stands as the file system
// records it.
std::error_code sync_folder(const std::filesystem::path&) { return {}; }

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

}  // namespace tieba
