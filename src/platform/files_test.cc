#include "platform/files.h"

#include <gtest/gtest.h>

#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;

TEST(FilesTest, WritesAndReplacesTheBytes) {
  testing::TempDir dir;
  const fs::path path = dir.path() / "copy.jpg";
  ASSERT_FALSE(write_file_synced(path, "a longer first picture"));
  ASSERT_FALSE(write_file_synced(path, std::string("\xFF\x00z", 3)));
  EXPECT_EQ(testing::read_file(path), std::string("\xFF\x00z", 3));
  EXPECT_FALSE(sync_folder(dir.path()));
  EXPECT_TRUE(write_file_synced(dir.path() / "no-such-folder" / "copy.jpg", "x"));
}

TEST(FilesTest, TheExitHookRemovesOnlyTheLivingTemporaryFile) {
  testing::TempDir dir;
  const fs::path first = dir.path() / ".first.part", second = dir.path() / ".second.part";
  {
    TemporaryFile temporary(first);
    ASSERT_FALSE(write_file_synced(temporary.path(), "x"));
    remove_temporary_file();
    EXPECT_FALSE(fs::exists(first));
    ASSERT_FALSE(write_file_synced(temporary.path(), "x"));
  }
  EXPECT_FALSE(fs::exists(first));  // removed as it ends
  ASSERT_FALSE(write_file_synced(second, "y"));
  remove_temporary_file();  // none lives now
  EXPECT_TRUE(fs::exists(second));
}

}  // namespace
}  // namespace tieba
