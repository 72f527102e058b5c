#include "record/archive.h"

#include <fstream>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shown_path.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

using testing::read_file;

using testing::folder_entries;

class ArchiveTest : public ::testing::Test {
 protected:
  testing::TempDir work;
  const fs::path folder = archive_folder(work.path(), "2026-12-18");
  const std::string body = std::string("\xFF\xD8\x00 picture bytes", 18);
};

TEST_F(ArchiveTest, FolderIsImgEwmThenTheRunDate) {
  EXPECT_EQ(folder, work.path() / "img_ewm" / "2026-12-18");
}

TEST_F(ArchiveTest, CreatesTheFoldersAndWritesTheBytes) {
  store_copy(folder, "abc_2026-12-1.jpg", body);
  EXPECT_THAT(folder_entries(folder), ElementsAre("abc_2026-12-1.jpg"));
  EXPECT_EQ(read_file(folder / "abc_2026-12-1.jpg"), body);
}

TEST_F(ArchiveTest, ReplacesAFileOfTheSameName) {
  fs::create_directories(folder);
  std::ofstream(folder / "abc.jpg") << "an older and much longer picture";
  store_copy(folder, "abc.jpg", body);
  EXPECT_THAT(folder_entries(folder), ElementsAre("abc.jpg"));
  EXPECT_EQ(read_file(folder / "abc.jpg"), body);
}

TEST_F(ArchiveTest, FolderBlockedByAFileFails) {
  std::ofstream(work.path() / "img_ewm") << "not a folder";
  EXPECT_THROW(store_copy(folder, "abc.jpg", body), Failure);
  EXPECT_EQ(read_file(work.path() / "img_ewm"), "not a folder");
}

TEST_F(ArchiveTest, TargetThatCannotBeReplacedLeavesNoTemporaryFile) {
  fs::create_directories(folder / "abc.jpg" / "inside");
  EXPECT_THROW(store_copy(folder, "abc.jpg", body), Failure);
  EXPECT_THAT(folder_entries(folder), ElementsAre("abc.jpg"));
  EXPECT_TRUE(fs::is_directory(folder / "abc.jpg"));
}

// The user is told of the copy as it is named, not of its temporary file:
// here a folder stands where the temporary file goes.
TEST_F(ArchiveTest, AFailureNamesTheCopyNotItsTemporaryFile) {
  fs::create_directories(temporary_beside(folder / "abc.jpg") / "inside");
  try {
    store_copy(folder, "abc.jpg", body);
    FAIL() << "a folder was written as a file";
  } catch (const CopyFailure& failure) {
    const std::string copy = shown_path(folder / "abc.jpg");
    EXPECT_EQ(failure.copy(), copy);
    EXPECT_EQ(std::string(failure.what()), "无法写入文件 " + copy + "（" + failure.reason() + "）");
    EXPECT_FALSE(failure.reason().empty());
    EXPECT_EQ(std::string(failure.what()).find(".part"), std::string::npos) << failure.what();
  }
  EXPECT_FALSE(fs::exists(folder / "abc.jpg"));
}

}  // namespace
}  // namespace tieba
