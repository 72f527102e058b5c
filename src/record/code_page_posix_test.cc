// Two runs that write the page at the same time, as two processes: each of
// them this test program, started again as a writer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "record/page.h"
#include "testing/code_pages.h"
#include "testing/fakes.h"
#include "testing/process.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;

// Its presence makes this program a writer; its value is the work folder to write in.
constexpr char kWriterVariable[] = "TIEBA_PAGE_WRITER";
constexpr Date kToday{2026, 12, 18};
constexpr int kWrites = 40;

// Checks both ends, so a page cut short or still empty does not pass.
bool whole(const std::string& page) {
  return page.starts_with("<!DOCTYPE html>\n") && page.ends_with("</html>\n");
}

TEST(PageWriters, TwoRunsAtOnceLeaveAWholePage) {
  if (const char* work = std::getenv(kWriterVariable)) {  // one of the two runs
    // Each round makes a new CodePage, so nothing is remembered between writes and every round
    // reads the index files again.
    for (int i = 0; i < kWrites; ++i) CodePage(work).write(kToday);
    return;
  }
  testing::TempDir work;
  testing::write_sample_days(work.path(), kToday);
  testing::ProcessOptions options;
  options.env = {std::string(kWriterVariable) + "=" + work.path().string()};
  // The link is resolved here, since in a child it would name the child's own program. The filter
  // keeps each child to this one test.
  const std::vector<std::string> argv{fs::read_symlink("/proc/self/exe").string(),
                                      "--gtest_filter=PageWriters.TwoRunsAtOnceLeaveAWholePage"};
  testing::ProcessResult first, second;
  std::atomic<int> running{2};
  auto run = [&](testing::ProcessResult& result) {
    result = testing::run_process(argv, options);
    --running;
  };
  std::thread one(run, std::ref(first)), two(run, std::ref(second));
  const fs::path page = work.path() / "img_ewm" / page_name;
  int reads = 0, broken = 0;
  // Reads the page over and over while the writers replace it, to catch one that is half written.
  while (running > 0) {
    std::error_code absent;
    if (!fs::exists(page, absent)) continue;
    ++reads;
    if (!whole(testing::read_file(page))) ++broken;
  }
  // The results are read only after both joins, when the threads no longer write them.
  one.join();
  two.join();
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  // Without a single read, the count of broken pages would be zero and prove nothing.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(broken, 0) << "of " << reads << " reads";
  EXPECT_TRUE(whole(testing::read_file(page)));
  EXPECT_EQ(testing::folder_entries(page.parent_path()).size(), 7u) << "a temporary file is left";
}

}  // namespace
}  // namespace tieba
