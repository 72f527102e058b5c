// The day's index after what machines do to a run, as real processes: a
// file size limit (ulimit -f), a full disk (a small tmpfs), a kill in the
// middle of a row. A row is whole or absent; half a row that a killed run
// left is set aside by the next run, which goes on adding to the same file.
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "record/csv.h"
#include "record/index_format.h"
#include "record/index_reader.h"
#include "testing/fakes.h"
#include "testing/fixture_server.h"
#include "testing/local_forum.h"
#include "testing/private_network.h"
#include "testing/process.h"
#include "testing/wine_session.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::folder_entries;
using ::testing::HasSubstr;
using testing::read_file;
using ::testing::StartsWith;

constexpr char kDay[] = "2026-12-18";

// Runs the index writer in `work`, with `limit` bytes as its file size
// limit when it is not 0. The writer keeps the default action of SIGXFSZ,
// as any program that does not ignore it: the limit kills it mid-row.
testing::ProcessResult write_rows(const fs::path& work, const std::string& name, int rows,
                                  std::uintmax_t limit = 0) {
  std::vector<std::string> argv;
  if (limit > 0) argv = {"prlimit", "--fsize=" + std::to_string(limit), "--"};
  for (const std::string& arg :
       {std::string(TIEBA_INDEX_WRITER_PATH), std::string(kDay), name, std::to_string(rows)}) {
    argv.push_back(arg);
  }
  return testing::run_process(argv, {.cwd = work.string()});
}

// The texts of the rows of an index file, in order, and what reading it
// found.
struct Read {
  std::vector<std::string> texts;
  IndexFileInfo info;
};

Read read_texts(const fs::path& file) {
  Read read;
  read.info = read_index_file(file, [&](IndexRow& row) { read.texts.push_back(row.invitation); });
  return read;
}

std::vector<std::string> texts_of(const std::string& name, int from, int to) {
  std::vector<std::string> texts;
  for (int i = from; i < to; ++i) {
    texts.push_back("https://weixin.qq.com/g/" + name + "-" + std::to_string(i));
  }
  return texts;
}

std::string day_index(const fs::path& work) {
  return (work / "img_ewm" / kDay / index_name).string();
}

// Checks that `err` is one warning that the day's index could not be
// written, for whatever reason the system gave.
// `separator`: `\` for the Windows build.
void expect_cannot_write(const std::string& err, const std::string& lead, const std::string& day,
                         char separator = '/') {
  const std::string path = std::string(".") + separator + "img_ewm" + separator + day + separator;
  EXPECT_THAT(err, StartsWith(lead + "无法写入文件 " + path + "index.csv（"));
  EXPECT_THAT(err, ::testing::EndsWith("），二维码索引可能不全；图片照常存档。\n"));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Checks that the day's index is one file of whole rows: those of run
// `name`, 0 to `rows`, and then `then`.
void expect_whole(const fs::path& work, const std::string& name, std::size_t rows,
                  const std::vector<std::string>& then = {}) {
  const Read read = read_texts(day_index(work));
  EXPECT_EQ(read.info.status, IndexStatus::read) << read.info.problem;
  EXPECT_TRUE(read_file(day_index(work)).ends_with("\r\n"));
  std::vector<std::string> expected = texts_of(name, 0, static_cast<int>(rows));
  expected.insert(expected.end(), then.begin(), then.end());
  EXPECT_EQ(read.texts, expected);
}

TEST(IndexFaults, AFileSizeLimitKillsARunMidRowAndTheNextRunSetsTheHalfRowAside) {
  testing::TempDir work;
  // The limit falls in the middle of a row.
  constexpr std::uintmax_t kLimit = 3000;
  const testing::ProcessResult killed = write_rows(work.path(), "killed", 100, kLimit);
  ASSERT_EQ(killed.status, 128 + SIGXFSZ) << killed.err;
  const std::string torn = read_file(day_index(work.path()));
  ASSERT_EQ(torn.size(), kLimit);
  const std::size_t whole = torn.rfind("\r\n") + 2;
  ASSERT_LT(whole, torn.size()) << "the limit fell between two rows";
  const std::size_t rows = read_texts(day_index(work.path())).texts.size();
  ASSERT_GT(rows, 0u);

  const testing::ProcessResult next = write_rows(work.path(), "next", 3);
  EXPECT_EQ(next.status, 0);
  const std::string aside = "index.csv.torn-" + std::to_string(whole) + "-";
  EXPECT_THAT(next.err, StartsWith("文件 ./img_ewm/2026-12-18/index.csv 的最后一行没有写完"));
  EXPECT_THAT(next.err, HasSubstr("已把这 " + std::to_string(kLimit - whole) + " 字节移到 "));
  EXPECT_EQ(std::count(next.err.begin(), next.err.end(), '\n'), 1) << next.err;
  const std::vector<std::string> entries = folder_entries(work.path() / "img_ewm" / kDay);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], index_name);
  EXPECT_THAT(entries[1], StartsWith(aside));
  // Nothing lost: the half row is in the file beside the index.
  EXPECT_EQ(read_file(work.path() / "img_ewm" / kDay / entries[1]), torn.substr(whole));
  EXPECT_THAT(read_file(day_index(work.path())), StartsWith(torn.substr(0, whole)));
  expect_whole(work.path(), "killed", rows, texts_of("next", 0, 3));

  const testing::ProcessResult later = write_rows(work.path(), "later", 2);
  EXPECT_EQ(later.status, 0);
  EXPECT_EQ(later.err, "");
  std::vector<std::string> then = texts_of("next", 0, 3);
  for (const std::string& text : texts_of("later", 0, 2)) then.push_back(text);
  expect_whole(work.path(), "killed", rows, then);
}

// A process that ran and ended, as a killed run has.
unsigned long ended_process() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return static_cast<unsigned long>(pid);
}

TEST(IndexFaults, TheFirstRowRemovesTemporaryFilesOfRunsThatNoLongerLive) {
  testing::TempDir work;
  const fs::path root = work.path() / "img_ewm", day = root / kDay;
  fs::create_directories(day);
  const std::string gone = std::to_string(ended_process());
  const std::string alive = std::to_string(getppid());
  const std::string self = std::to_string(getpid());
  const std::vector<fs::path> stale = {
      root / (".index.html." + gone + ".part"),
      day / (".abcdefghijklmnop_2026-12-17.jpg." + gone + ".part")};
  const std::vector<fs::path> kept = {
      root / (".index.html." + alive + ".part"),       // its run lives
      day / (".x.jpg." + self + ".part"),              // the test's, which lives
      day / (".index.html." + gone + "x.part"),        // no process id
      day / ("index.html." + gone + ".part"),          // not a temporary name
      day / (".." + gone + ".part"),                   // nor this
      day / "x.jpg",                                   // the archive
      work.path() / (".index.html." + gone + ".part")  // outside the archive
  };
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const fs::path& path : stale) {
    std::ofstream(path) << "part of a copy";
    fs::last_write_time(path, long_ago);
  }
  for (const fs::path& path : kept) {
    std::ofstream(path) << "kept";
    fs::last_write_time(path, long_ago);
  }
  // Written a moment ago: its run may be one on another system that shares
  // the folder, under its own process ids.
  const fs::path fresh = root / (".y.jpg." + gone + ".part");
  std::ofstream(fresh) << "fresh";
  fs::create_directories(day / (".folder." + gone + ".part"));

  const testing::ProcessResult run = write_rows(work.path(), "run", 1);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const fs::path& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
  for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::is_directory(day / (".folder." + gone + ".part")));
}

// A tmpfs of its own, in the test's private mount namespace.
class SmallDisk {
 public:
  SmallDisk(const fs::path& at, const std::string& size) : at_(at) {
    mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool grow(const std::string& size) {
    return mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT, ("size=" + size).c_str()) == 0;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

TEST(IndexFaults, AFullDiskLeavesWholeRowsInOneFileThatALaterRunAddsTo) {
  if (!testing::enter_private_network()) return;
  testing::TempDir work;
  SmallDisk disk(work.path(), "256k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const testing::ProcessResult full = write_rows(work.path(), "full", 3000);
  EXPECT_EQ(full.status, 0);
  expect_cannot_write(full.err, "", kDay);
  EXPECT_THAT(folder_entries(work.path() / "img_ewm" / kDay), ElementsAre(index_name));
  const std::size_t rows = read_texts(day_index(work.path())).texts.size();
  EXPECT_GT(rows, 100u);
  EXPECT_LT(rows, 3000u);
  expect_whole(work.path(), "full", rows);

  ASSERT_TRUE(disk.grow("1m"));
  const testing::ProcessResult later = write_rows(work.path(), "later", 3);
  EXPECT_EQ(later.status, 0);
  EXPECT_EQ(later.err, "");
  EXPECT_THAT(folder_entries(work.path() / "img_ewm" / kDay), ElementsAre(index_name));
  expect_whole(work.path(), "full", rows, texts_of("later", 0, 3));
}

// The Windows build under Wine on a full disk: the part of a row that
// WriteFile wrote before the disk was full is cut away again.
TEST(WineIndexFaults, AFullDiskLeavesWholeRowsInOneFile) {
  const char* exe = std::getenv("TIEBA_WINE_EXE");
  const char* prefix = std::getenv("WINEPREFIX");
  if (!exe || !prefix) GTEST_SKIP() << "set TIEBA_WINE_EXE and WINEPREFIX";
  if (!testing::enter_private_network({"TIEBA_WINE_EXE", "WINEPREFIX"})) return;
  testing::TempDir work;
  SmallDisk disk(work.path(), "256k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  testing::WineSession wine(prefix);
  const fs::path writer = fs::path(exe).parent_path() / "tieba_index_writer.exe";
  const testing::ProcessResult full =
      wine.run({writer.string(), kDay, "full", "3000"}, {.cwd = work.path().string()});
  EXPECT_EQ(full.status, 0);
  std::string err = full.err;
  std::erase(err, '\r');  // the console's line ends
  expect_cannot_write(err, "", kDay, '\\');
  EXPECT_THAT(folder_entries(work.path() / "img_ewm" / kDay), ElementsAre(index_name));
  const std::size_t rows = read_texts(day_index(work.path())).texts.size();
  EXPECT_GT(rows, 100u);
  expect_whole(work.path(), "full", rows);
}

// The program itself under ulimit -f: the row that would pass the limit is
// not written, the program says so and goes on.
TEST(IndexFaults, TheProgramUnderAFileSizeLimitWarnsAndWritesNoHalfRow) {
  if (!testing::enter_private_network()) return;
  testing::LocalForum forum;
  testing::FixtureServer server(forum.routes(), testing::Certificate::trusted, 443, 80);
  testing::TempDir work;
  const fs::path day = work.path() / "img_ewm" / testing::local_date_before(0);
  fs::create_directories(day);
  // The day's index, up to a few bytes short of the limit, with rows of a
  // code that expired long ago.
  constexpr std::uintmax_t kLimit = 1 << 20;
  std::string index = std::string(byte_order_mark) + csv_line(index_header());
  const CsvRecord old = index_record(
      {.file = "old.jpg", .invitation = "https://weixin.qq.com/g/old", .post_date = "2020-1-1"},
      written_places());
  while (index.size() + csv_line(old).size() < kLimit - 20) index += csv_line(old);
  index += std::string(kLimit - 20 - index.size() - 2, ' ') + "\r\n";
  std::ofstream(day / index_name, std::ios::binary) << index;

  testing::ProcessResult run =
      testing::run_process({"prlimit", "--fsize=" + std::to_string(kLimit), "--", TIEBA_EXE_PATH},
                           {.input = testing::LocalForum::kInput,
                            .env = {"PATH=/usr/bin:/bin"},
                            .cwd = work.path().string()});
  EXPECT_EQ(run.status, 0) << run.err;
  expect_cannot_write(run.err, "提示：", testing::local_date_before(0));
  EXPECT_EQ(read_file(day / index_name), index);
  const std::vector<std::string> entries = folder_entries(day);
  EXPECT_EQ(entries.size(), 2u);  // the archive copy beside the index
  EXPECT_TRUE(fs::exists(work.path() / "img_ewm" / "index.html"));
}

}  // namespace
}  // namespace tieba
