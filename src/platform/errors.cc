#include "platform/errors.h"

#include <array>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tieba {
namespace {

constexpr std::string_view kDiskFull = "磁盘已满";
constexpr std::string_view kTooLarge = "文件超出了系统允许的大小";
constexpr std::string_view kNoPermission = "没有权限";
constexpr std::string_view kReadOnly = "磁盘是只读的";
constexpr std::string_view kNotAFolder = "路径中有一项不是文件夹";
constexpr std::string_view kAFolder = "那里是一个文件夹，不是文件";
constexpr std::string_view kNotFound = "找不到这个文件或文件夹";
constexpr std::string_view kTooLong = "路径太长";
constexpr std::string_view kInUse = "文件正被其他程序占用";
constexpr std::string_view kNoLocks = "这里的文件系统不支持文件锁";

// Matched by std::errc's own conditions, which a Windows code of the system
// category may not map to; those follow by number.
constexpr std::array<std::pair<std::errc, std::string_view>, 11> kConditions{{
    {std::errc::no_space_on_device, kDiskFull},
    {std::errc::file_too_large, kTooLarge},
    {std::errc::permission_denied, kNoPermission},
    {std::errc::operation_not_permitted, kNoPermission},
    {std::errc::read_only_file_system, kReadOnly},
    {std::errc::not_a_directory, kNotAFolder},
    {std::errc::is_a_directory, kAFolder},
    {std::errc::no_such_file_or_directory, kNotFound},
    {std::errc::filename_too_long, kTooLong},
    {std::errc::text_file_busy, kInUse},
    {std::errc::no_lock_available, kNoLocks},
}};

#ifdef _WIN32
constexpr std::array<std::pair<DWORD, std::string_view>, 10> kWindowsCodes{{
    {ERROR_DISK_FULL, kDiskFull},
    {ERROR_HANDLE_DISK_FULL, kDiskFull},
    {ERROR_ACCESS_DENIED, kNoPermission},
    {ERROR_WRITE_PROTECT, kReadOnly},
    {ERROR_DIRECTORY, kNotAFolder},
    {ERROR_FILE_NOT_FOUND, kNotFound},
    {ERROR_PATH_NOT_FOUND, kNotFound},
    {ERROR_FILENAME_EXCED_RANGE, kTooLong},
    {ERROR_SHARING_VIOLATION, kInUse},
    {ERROR_LOCK_VIOLATION, kInUse},
}};

// A number means a Windows code only in the system category. In the generic category 5 is EIO,
// while here it would match ERROR_ACCESS_DENIED, so other categories are turned away first.
std::string_view windows_cause(const std::error_code& error) {
  if (error.category() != std::system_category()) return {};
  for (const auto& [code, cause] : kWindowsCodes) {
    if (static_cast<DWORD>(error.value()) == code) return cause;
  }
  return {};
}
#else
// Elsewhere the empty answer sends system_cause straight on to the portable conditions.
std::string_view windows_cause(const std::error_code&) { return {}; }
#endif

}  // namespace

// The separator goes in only when both parts are there; with both empty the result is empty.
std::string with_cause(std::string_view cause, std::string_view technical) {
  if (cause.empty()) return std::string(technical);
  if (technical.empty()) return std::string(cause);
  std::string reason(cause);
  reason += "，";
  reason += technical;
  return reason;
}

std::string_view system_cause(const std::error_code& error) {
  // A value of 0 means success in the standard categories and has no cause.
  if (!error) return {};
  if (std::string_view cause = windows_cause(error); !cause.empty()) return cause;
  for (const auto& [condition, cause] : kConditions) {
    // This comparison asks the error's category for an equivalent condition, so a system ENOSPC
    // matches no_space_on_device although the two categories differ.
    if (error == condition) return cause;
  }
  return {};
}

std::string system_reason(const std::error_code& error) {
  return with_cause(system_cause(error), error.message());
}

// The general words stay for whatever the branches don't name: 503 is a server fault, but 302, 400
// and 600 keep the default.
std::string http_status_reason(long status) {
  std::string_view cause = "服务器答复出错";
  if (status == 404 || status == 410) {
    cause = "服务器上没有这个文件";
  } else if (status == 401 || status == 403) {
    cause = "服务器拒绝访问";
  } else if (status >= 500 && status <= 599) {
    cause = "服务器出了故障";
  }
  return with_cause(cause, "HTTP " + std::to_string(status));
}

}  // namespace tieba
