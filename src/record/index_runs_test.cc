// Several runs at once adding to one day's index, as real processes: the
// Linux build here, and the Windows build under Wine when TIEBA_WINE_EXE
// names tieba_cai.exe, beside which the Windows build puts its own
// tieba_index_writer.exe (tools/windows/test-wine.sh sets it).
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "record/index_reader.h"
#include "testing/fakes.h"
#include "testing/process.h"
#include "testing/wine_session.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kRuns = 4;
constexpr int kRows = 200;
constexpr char kDay[] = "2026-12-18";

using Start = std::function<testing::ProcessResult(const std::vector<std::string>& args)>;

// Starts the runs at once and checks that the day's index holds every row
// of every run, once, each run's in its order, in one file that reads whole.
void check_runs_at_once(const fs::path& work, const Start& start) {
  std::vector<testing::ProcessResult> results(kRuns);
  std::vector<std::thread> runs;
  for (int run = 0; run < kRuns; ++run) {
    runs.emplace_back([&, run] {
      results[run] = start({kDay, "run" + std::to_string(run), std::to_string(kRows)});
    });
  }
  for (std::thread& run : runs) run.join();
  for (const testing::ProcessResult& result : results) {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
  }
  const fs::path day = work / "img_ewm" / kDay;
  std::vector<std::string> names;
  for (const fs::path& path : day_index_files(day)) names.push_back(path.filename().string());
  EXPECT_THAT(names, ElementsAre("index.csv"));
  std::map<std::string, std::vector<std::string>> rows_of_run;
  const IndexFileInfo info = read_index_file(day / "index.csv", [&](IndexRow& row) {
    rows_of_run[row.file].push_back(row.invitation);
    EXPECT_EQ(row.earlier, "") << row.invitation;
  });
  EXPECT_EQ(info.status, IndexStatus::read) << info.problem;
  EXPECT_EQ(info.rows, std::uintmax_t{kRuns * kRows});
  for (int run = 0; run < kRuns; ++run) {
    const std::string name = "run" + std::to_string(run);
    std::vector<std::string> expected;
    for (int i = 0; i < kRows; ++i) {
      expected.push_back("https://weixin.qq.com/g/" + name + "-" + std::to_string(i));
    }
    EXPECT_EQ(rows_of_run[name + ".jpg"], expected) << name;
  }
}

testing::ProcessResult run_writer(const std::string& writer, const std::vector<std::string>& args,
                                  const fs::path& work) {
  std::vector<std::string> argv{writer};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing::run_process(argv, {.cwd = work.string()});
}

TEST(IndexRunsTest, FourRunsAtOnceLoseNoRow) {
  testing::TempDir work;
  check_runs_at_once(work.path(), [&](const std::vector<std::string>& args) {
    return run_writer(TIEBA_INDEX_WRITER_PATH, args, work.path());
  });
}

// The Windows build's index writer under Wine in `work`.
Start under_wine(testing::WineSession& wine, const fs::path& work) {
  const fs::path writer =
      fs::path(std::getenv("TIEBA_WINE_EXE")).parent_path() / "tieba_index_writer.exe";
  return [&wine, writer, work](const std::vector<std::string>& args) {
    std::vector<std::string> argv{writer.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return wine.run(argv, {.cwd = work.string()});
  };
}

bool have_wine() { return std::getenv("TIEBA_WINE_EXE") && std::getenv("WINEPREFIX"); }

TEST(WineIndexRuns, FourRunsAtOnceLoseNoRow) {
  if (!have_wine()) GTEST_SKIP() << "set TIEBA_WINE_EXE and WINEPREFIX";
  testing::WineSession wine(std::getenv("WINEPREFIX"));
  testing::TempDir work;
  check_runs_at_once(work.path(), under_wine(wine, work.path()));
}

// Two runs under Wine and two on Linux on one folder: each side appends as
// its system appends, and each waits for the other's lock.
TEST(WineIndexRuns, RunsUnderWineAndOnLinuxAtOnceLoseNoRow) {
  if (!have_wine()) GTEST_SKIP() << "set TIEBA_WINE_EXE and WINEPREFIX";
  testing::WineSession wine(std::getenv("WINEPREFIX"));
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    testing::TempDir work;
    const Start wine_run = under_wine(wine, work.path());
    check_runs_at_once(work.path(), [&](const std::vector<std::string>& args) {
      const bool linux_run = args[1] == "run0" || args[1] == "run2";
      return linux_run ? run_writer(TIEBA_INDEX_WRITER_PATH, args, work.path()) : wine_run(args);
    });
  }
}

}  // namespace
}  // namespace tieba
