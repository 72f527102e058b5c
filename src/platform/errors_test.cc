#include "platform/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;

TEST(SystemCause, NamesTheCommonCausesInWordsAndNoOther) {
  const struct {
    std::errc code;
    std::string_view cause;
  } cases[] = {
      {std::errc::no_space_on_device, "磁盘已满"},
      {std::errc::file_too_large, "文件超出了系统允许的大小"},
      {std::errc::permission_denied, "没有权限"},
      {std::errc::operation_not_permitted, "没有权限"},
      {std::errc::read_only_file_system, "磁盘是只读的"},
      {std::errc::not_a_directory, "路径中有一项不是文件夹"},
      {std::errc::is_a_directory, "那里是一个文件夹，不是文件"},
      {std::errc::no_such_file_or_directory, "找不到这个文件或文件夹"},
      {std::errc::filename_too_long, "路径太长"},
      {std::errc::text_file_busy, "文件正被其他程序占用"},
      {std::errc::no_lock_available, "这里的文件系统不支持文件锁"},
      {std::errc::connection_reset, ""},
      {std::errc::invalid_argument, ""},
  };
  for (const auto& c : cases) {
    const std::error_code error = std::make_error_code(c.code);
    SCOPED_TRACE(error.message());
    EXPECT_EQ(system_cause(error), c.cause);
    const std::string technical = error.message();
    EXPECT_EQ(system_reason(error),
              c.cause.empty() ? technical : std::string(c.cause) + "，" + technical);
  }
  EXPECT_EQ(system_cause(std::error_code()), "");
}

TEST(WithCause, PutsTheCauseFirstAndLeavesOutWhatIsMissing) {
  EXPECT_EQ(with_cause("服务器拒绝连接", "Connection refused"),
            "服务器拒绝连接，Connection refused");
  EXPECT_EQ(with_cause("", "Connection refused"), "Connection refused");
  EXPECT_EQ(with_cause("连接中断", ""), "连接中断");
}

// 599 and 600 stand on either side of the upper bound for server faults, and 302 and 400 show the
// general words.
TEST(HttpStatusReason, NamesTheKindOfRefusalAndKeepsTheStatus) {
  const struct {
    long status;
    std::string reason;
  } cases[] = {
      {404, "服务器上没有这个文件，HTTP 404"}, {410, "服务器上没有这个文件，HTTP 410"},
      {401, "服务器拒绝访问，HTTP 401"},       {403, "服务器拒绝访问，HTTP 403"},
      {500, "服务器出了故障，HTTP 500"},       {503, "服务器出了故障，HTTP 503"},
      {599, "服务器出了故障，HTTP 599"},       {400, "服务器答复出错，HTTP 400"},
      {302, "服务器答复出错，HTTP 302"},       {600, "服务器答复出错，HTTP 600"},
  };
  for (const auto& c : cases) EXPECT_EQ(http_status_reason(c.status), c.reason) << c.status;
}

// The code that the file functions really return, on either platform.
TEST(SystemCause, NamesAMissingFolderAsTheFileFunctionsReturnIt) {
  testing::TempDir dir;
  // The folder "missing" is never made, and opening a file for writing doesn't create its parent,
  // so the write must fail.
  const std::error_code error = write_file_synced(dir.path() / "missing" / "b.txt", "x");
  EXPECT_EQ(system_cause(error), "找不到这个文件或文件夹") << error.message();
}

}  // namespace
}  // namespace tieba
