/*
 * Stores pictures in a temporary working folder and checks the bytes and the exact folder
 * contents, both after success and after each failure, so that a temporary file left behind would
 * show.
 */
#include "record/archive.h"

#include <fstream>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/errors.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using testing::read_file;

using testing::folder_entries;

class ArchiveTest : public ::testing::Test {
 protected:
  testing::TempDir work;
  const fs::path folder = archive_folder(work.path(), "2026-12-18");
  // The length is given because the third byte is NUL, where a string made from the literal alone
  // would end.
  const std::string body = std::string("\xFF\xD8\x00 picture bytes", 18);
  testing::FakeInterrupts interrupts;
};

TEST_F(ArchiveTest, FolderIsImgEwmThenTheRunDate) {
  EXPECT_EQ(folder, work.path() / "img_ewm" / "2026-12-18");
}

TEST_F(ArchiveTest, CreatesTheFoldersAndWritesTheBytes) {
  store_copy(folder, "abc_2026-12-1.jpg", body, interrupts);
  EXPECT_THAT(folder_entries(folder), ElementsAre("abc_2026-12-1.jpg"));
  EXPECT_EQ(read_file(folder / "abc_2026-12-1.jpg"), body);
}

TEST_F(ArchiveTest, ReplacesAFileOfTheSameName) {
  fs::create_directories(folder);
  // The old content is longer than `body`, so bytes left over from it would show.
  std::ofstream(folder / "abc.jpg") << "an older and much longer picture";
  store_copy(folder, "abc.jpg", body, interrupts);
  EXPECT_THAT(folder_entries(folder), ElementsAre("abc.jpg"));
  EXPECT_EQ(read_file(folder / "abc.jpg"), body);
}

TEST_F(ArchiveTest, FolderBlockedByAFileFails) {
  // A plain file stands where the parent folder must go, so the copy fails before anything is
  // written.
  std::ofstream(work.path() / "img_ewm") << "not a folder";
  EXPECT_THROW(store_copy(folder, "abc.jpg", body, interrupts), Failure);
  EXPECT_EQ(read_file(work.path() / "img_ewm"), "not a folder");
}

TEST_F(ArchiveTest, TargetThatCannotBeReplacedLeavesNoTemporaryFile) {
  // A file cannot be renamed onto a folder that has contents, so the failure comes after the
  // temporary file was written.
  fs::create_directories(folder / "abc.jpg" / "inside");
  EXPECT_THROW(store_copy(folder, "abc.jpg", body, interrupts), Failure);
  EXPECT_THAT(folder_entries(folder), ElementsAre("abc.jpg"));
  EXPECT_TRUE(fs::is_directory(folder / "abc.jpg"));
}

TEST_F(ArchiveTest, InterruptBeforeTheRenameLeavesNothing) {
  // The interrupt is pending from the start but is noticed only after the write, so the folder
  // exists and is empty.
  interrupts.simulate();
  EXPECT_THROW(store_copy(folder, "abc.jpg", body, interrupts), Interrupted);
  EXPECT_THAT(folder_entries(folder), IsEmpty());
  EXPECT_NO_THROW(interrupts.throw_if_pending());  // the interrupt was taken
}

}  // namespace
}  // namespace tieba
