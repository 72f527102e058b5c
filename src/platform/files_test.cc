/*
 * Runs the file functions on real files, with a TempDir of its own for each test. A returned error
 * code that converts to false means success, so ASSERT_FALSE demands a good write and EXPECT_TRUE
 * a failed one. The path that the exit hook deletes is state of the whole process, registered by a
 * living TemporaryFile. The sweep of leftovers judges by name, process id and age together.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <chrono>

#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;

TEST(FilesTest, WritesAndReplacesTheBytes) {
  testing::TempDir dir;
  const fs::path path = dir.path() / "copy.jpg";
  ASSERT_FALSE(write_file_synced(path, "a longer first picture"));
  // The shorter second body would show any tail left of the first. The length 3 is needed because
  // the NUL would otherwise end the string after one byte.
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
    // Written again so that the destructor has a file to remove; the hook has already deleted the
    // first one.
    ASSERT_FALSE(write_file_synced(temporary.path(), "x"));
  }
  EXPECT_FALSE(fs::exists(first));  // removed as it ends
  ASSERT_FALSE(write_file_synced(second, "y"));
  remove_temporary_file();  // none lives now
  EXPECT_TRUE(fs::exists(second));
}

// No process of either system has this id: Linux gives out ids up to
// 4194304, Windows and Wine multiples of four.
constexpr unsigned long kNoProcess = 4194305;

TEST(FilesTest, TemporaryFilesOfProcessesThatAreGoneAndOldAreRemoved) {
  ASSERT_FALSE(process_gone(current_process_id()));
  ASSERT_TRUE(process_gone(kNoProcess));
  testing::TempDir dir;
  const std::string gone = std::to_string(kNoProcess);
  const fs::path stale = dir.path() / (".index.html." + gone + ".part");
  const fs::path fresh = dir.path() / (".a.jpg." + gone + ".part");
  const fs::path own = temporary_beside(dir.path() / "b.jpg");
  const fs::path other = dir.path() / ("index.html." + gone + ".part");
  for (const fs::path& path : {stale, fresh, own, other})
    ASSERT_FALSE(write_file_synced(path, "x"));
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // Ageing these three leaves each kept file a single reason to survive: its age for fresh, its
  // process for own, its name for other.
  for (const fs::path& path : {stale, own, other}) fs::last_write_time(path, long_ago);
  remove_stale_temporaries(dir.path());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));  // written a moment ago
  EXPECT_TRUE(fs::exists(own));    // this process lives
  EXPECT_TRUE(fs::exists(other));  // no temporary file's name
  remove_stale_temporaries(dir.path() / "no such folder");
}

}  // namespace
}  // namespace tieba
