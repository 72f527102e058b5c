/*
 * Exercises the archive on a real temporary folder, looking at both the bytes stored and the names
 * left behind. The listing includes dot-named files, so an exact match on names also proves that
 * no temporary file remains, after success as after failure.
 */
#include "screen/archive.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/errors.h"
#include "platform/interrupt.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order, so the names are sorted to make comparisons repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

class ArchiveTest : public ::testing::Test {
 protected:
  // Must stay declared before `folder`, whose initialiser reads its path.
  testing::TempDir work;
  const fs::path folder = archive_folder(work.path(), "2026-12-18");
  // The explicit length keeps the zero byte in the body; built from the bare literal, the string
  // would end after two bytes.
  const std::string body = std::string("\xFF\xD8\x00 picture bytes", 18);
};

TEST_F(ArchiveTest, FolderIsImgEwmThenTheRunDate) {
  EXPECT_EQ(folder, work.path() / "img_ewm" / "2026-12-18");
}

TEST_F(ArchiveTest, CreatesTheFoldersAndWritesTheBytes) {
  store_copy(folder, "abc_2026-12-1.jpg", body);
  EXPECT_THAT(names_in(folder), ElementsAre("abc_2026-12-1.jpg"));
  EXPECT_EQ(read_file(folder / "abc_2026-12-1.jpg"), body);
}

// The old content is longer than the new, so overwriting in place without truncation would leave a
// tail and fail the comparison.
TEST_F(ArchiveTest, ReplacesAFileOfTheSameName) {
  fs::create_directories(folder);
  std::ofstream(folder / "abc.jpg") << "an older and much longer picture";
  store_copy(folder, "abc.jpg", body);
  EXPECT_THAT(names_in(folder), ElementsAre("abc.jpg"));
  EXPECT_EQ(read_file(folder / "abc.jpg"), body);
}

TEST_F(ArchiveTest, FolderBlockedByAFileFails) {
  std::ofstream(work.path() / "img_ewm") << "not a folder";
  EXPECT_THROW(store_copy(folder, "abc.jpg", body), Failure);
  EXPECT_EQ(read_file(work.path() / "img_ewm"), "not a folder");
}

// A folder that is not empty cannot be replaced by renaming a file onto it, which makes the last
// step fail after the temporary file was written.
TEST_F(ArchiveTest, TargetThatCannotBeReplacedLeavesNoTemporaryFile) {
  fs::create_directories(folder / "abc.jpg" / "inside");
  EXPECT_THROW(store_copy(folder, "abc.jpg", body), Failure);
  EXPECT_THAT(names_in(folder), ElementsAre("abc.jpg"));
  EXPECT_TRUE(fs::is_directory(folder / "abc.jpg"));
}

// The folder itself is still created, since that comes before the interrupt check; only its
// contents must be empty.
TEST_F(ArchiveTest, InterruptBeforeTheRenameLeavesNothing) {
  testing::simulate_interrupt();
  EXPECT_THROW(store_copy(folder, "abc.jpg", body), Interrupted);
  EXPECT_THAT(names_in(folder), IsEmpty());
  EXPECT_NO_THROW(throw_if_interrupted());  // the interrupt was taken
}

}  // namespace
}  // namespace tieba
