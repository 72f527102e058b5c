// The causes of Windows' own error codes, as the file functions return them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <system_error>

#include "platform/errors.h"

namespace tieba {
namespace {

// Pairs of Windows codes that share a cause must give the same words; the last row expects an
// empty cause, for a code that has none to name.
TEST(SystemCauseWin32, NamesTheCommonCausesOfWindowsCodes) {
  const struct {
    DWORD code;
    std::string_view cause;
  } cases[] = {
      {ERROR_DISK_FULL, "磁盘已满"},
      {ERROR_HANDLE_DISK_FULL, "磁盘已满"},
      {ERROR_ACCESS_DENIED, "没有权限"},
      {ERROR_WRITE_PROTECT, "磁盘是只读的"},
      {ERROR_DIRECTORY, "路径中有一项不是文件夹"},
      {ERROR_FILE_NOT_FOUND, "找不到这个文件或文件夹"},
      {ERROR_PATH_NOT_FOUND, "找不到这个文件或文件夹"},
      {ERROR_FILENAME_EXCED_RANGE, "路径太长"},
      {ERROR_SHARING_VIOLATION, "文件正被其他程序占用"},
      {ERROR_LOCK_VIOLATION, "文件正被其他程序占用"},
      {ERROR_INVALID_FUNCTION, ""},
  };
  for (const auto& c : cases) {
    // Built as last_error in files_win32.cc builds its errors: the DWORD cast to int, under
    // system_category.
    const std::error_code error(static_cast<int>(c.code), std::system_category());
    EXPECT_EQ(system_cause(error), c.cause) << c.code;
    // The system's own message must end the reason, even when the cause is empty.
    EXPECT_TRUE(system_reason(error).ends_with(error.message())) << c.code;
  }
}

}  // namespace
}  // namespace tieba
