// The causes of the failures that files really meet on POSIX, and the line
// that an archive copy gets from one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "record/archive.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;

TEST(SystemCausePosix, NamesTheFailuresOfRealFiles) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "a.txt";
  ASSERT_FALSE(write_file_synced(file, "x"));
  const struct {
    const char* what;
    std::error_code error;
    std::string_view cause;
  } cases[] = {
      {"a full disk", write_file_synced("/dev/full", "x"), "磁盘已满"},
      {"a folder for a file", write_file_synced(dir.path(), "x"), "那里是一个文件夹，不是文件"},
      {"a file for a folder", write_file_synced(file / "b.txt", "x"), "路径中有一项不是文件夹"},
      {"a name too long", write_file_synced(dir.path() / std::string(300, 'n'), "x"), "路径太长"},
      // sysfs lets nobody make a file, root included.
      {"no permission", write_file_synced("/sys/tieba_cai_test", "x"), "没有权限"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.error);
    EXPECT_EQ(system_reason(c.error), std::string(c.cause) + "，" + c.error.message());
  }
}

// A folder that stands where the copy goes: the cause, then the system's words.
TEST(SystemCausePosix, AnArchiveCopyOntoAFolderSaysSoInWords) {
  testing::TempDir dir;
  fs::create_directories(dir.path() / "day" / "p.jpg" / "inside");
  try {
    store_copy(dir.path() / "day", "p.jpg", "bytes");
    FAIL() << "a folder was replaced by a file";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("（那里是一个文件夹，不是文件，"), std::string::npos)
        << failure.what();
  }
}

}  // namespace
}  // namespace tieba
