// The archive against faults of the system: a disk that cannot flush, and a
// program ended at once while it writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "record/archive.h"
#include "testing/fakes.h"
#include "testing/syscall_faults.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::folder_entries;
using ::testing::IsEmpty;

constexpr int kStored = 0, kFailed = 3;

class ArchiveFaultTest : public ::testing::Test {
 protected:
  // store_copy in a child process, after `prepare` has run there.
  int store_in_child(const std::function<void()>& prepare) {
    return testing::run_in_child([&] {
      prepare();
      try {
        store_copy(folder, "abc.jpg", body);
        return kStored;
      } catch (const Failure&) {
        return kFailed;
      }
    });
  }

  testing::TempDir work;
  const fs::path folder = archive_folder(work.path(), "2026-12-18");
  const std::string body = std::string("\xFF\xD8\x00 picture bytes", 18);
};

TEST_F(ArchiveFaultTest, StoresWhenNothingFails) {
  EXPECT_EQ(store_in_child([] {}), kStored);
  EXPECT_THAT(folder_entries(folder), ElementsAre("abc.jpg"));
}

// The copy is flushed before the rename: when that fails, no copy is made.
TEST_F(ArchiveFaultTest, ACopyThatCannotBeFlushedIsNotStored) {
  EXPECT_EQ(store_in_child([] { testing::fail_system_call(SYS_fdatasync, EIO); }), kFailed);
  EXPECT_THAT(folder_entries(folder), IsEmpty());
}

// The folder is flushed after the rename, which only then counts as done.
TEST_F(ArchiveFaultTest, AFolderThatCannotBeFlushedFailsTheCopy) {
  EXPECT_EQ(store_in_child([] { testing::fail_system_call(SYS_fsync, EIO); }), kFailed);
  EXPECT_THAT(folder_entries(folder), ElementsAre("abc.jpg"));
}

// A second interrupt ends the program at once, in the middle of writing a
// copy: the temporary file goes with it. The temporary file is made a pipe
// here, so that the copy is still being written when the interrupts come.
TEST_F(ArchiveFaultTest, ASecondInterruptWhileWritingLeavesNoTemporaryFile) {
  fs::create_directories(folder);
  const std::string big(1 << 20, 'x');
  int status = testing::run_in_child([&] {
    const fs::path part = temporary_beside(folder / "abc.jpg");  // named for this process
    if (mkfifo(part.c_str(), 0600) != 0) return 3;
    forget_interrupts();
    std::thread reader([&] {
      int fd = open(part.c_str(), O_RDONLY);
      char byte;
      if (fd >= 0 && read(fd, &byte, 1) == 1) {  // the copy is being written
        note_interrupt();
        note_interrupt();
      }
      _exit(1);
    });
    try {
      store_copy(folder, "abc.jpg", big);
    } catch (...) {
    }
    reader.join();
    return 2;
  });
  EXPECT_EQ(status, 130);
  EXPECT_THAT(folder_entries(folder), IsEmpty());
}

}  // namespace
}  // namespace tieba
