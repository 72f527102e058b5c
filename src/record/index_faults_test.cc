// The day's index after what machines do to a run, as real processes: a
// file size limit (ulimit -f), a full disk (a small tmpfs), a kill in the
// middle of a row. A row is whole or absent; half a row that a killed run
// left is set aside by the next run, which goes on adding to the same file.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "record/csv.h"
#include "record/index.h"
#include "record/index_format.h"
#include "record/index_reader.h"
#include "testing/fakes.h"
#include "testing/fixture_server.h"
#include "testing/forum_pages.h"
#include "testing/local_forum.h"
#include "testing/pictures/pictures.h"
#include "testing/private_network.h"
#include "testing/process.h"
#include "testing/syscall_faults.h"
#include "testing/wine_session.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::folder_entries;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::read_file;
using ::testing::StartsWith;

constexpr char kDay[] = "2026-12-18";
const std::string kGroup = "https://weixin.qq.com/g/AwYAALost-";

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

// Where the system refuses every lock (ENOLCK, as NFS without its lock
// daemon does), a run says so once and adds its rows to the day's index all
// the same, unlocked; so does the next run.
TEST(IndexFaults, WhereTheSystemRefusesLocksARunWarnsOnceAndAddsUnlocked) {
  testing::TempDir work;
  const std::string said = work.path().string() + ".said";
  for (const std::string name : {"first", "second"}) {
    SCOPED_TRACE(name);
    const int status = testing::run_in_child([&] {
      testing::fail_system_call(SYS_fcntl, ENOLCK, 1, F_OFD_SETLKW);
      std::ofstream out(said, std::ios::binary);
      CodeIndex index(work.path(), kDay,
                      [&](const std::string& sentence) { out << sentence << "\n"; });
      for (int i = 0; i < 3; ++i) {
        index.add({.file = name + ".jpg",
                   .invitation = "https://weixin.qq.com/g/" + name + "-" + std::to_string(i),
                   .post_date = "2026-12-17"});
      }
      return 0;
    });
    EXPECT_EQ(status, 0);
    const std::string told = read_file(said);
    EXPECT_EQ(told, "文件 " + day_index(work.path()) + " 无法加锁（这里的文件系统不支持文件锁，" +
                        std::error_code(ENOLCK, std::generic_category()).message() +
                        "），本次运行不加锁续写；请不要同时运行两个本程序。\n");
  }
  fs::remove(said);
  EXPECT_THAT(folder_entries(work.path() / "img_ewm" / kDay), ElementsAre(index_name));
  std::vector<std::string> texts = texts_of("first", 0, 3);
  for (const std::string& text : texts_of("second", 0, 3)) texts.push_back(text);
  EXPECT_EQ(read_texts(day_index(work.path())).texts, texts);
}

// A tmpfs of its own, in the test's private mount namespace.
class SmallDisk {
 public:
  SmallDisk(const fs::path& at, const std::string& size, unsigned long flags = 0) : at_(at) {
    mounted_ = mount("tmpfs", at.c_str(), "tmpfs", flags, ("size=" + size).c_str()) == 0;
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

// One recent thread of `pictures` group pictures, each with a code of its
// own and padded to about 60 KiB (comment segments of random bytes), so that
// a small disk fills up after a few.
std::vector<testing::Route> group_thread(int pictures) {
  std::vector<std::string> signatures;
  for (int i = 0; i < pictures; ++i) signatures.push_back("g" + std::to_string(i));
  std::vector<testing::Route> routes{
      testing::notice_route("1.0\nhttps://x/\nm\n0"),
      {.target = "/f?kw=%E4%BA%92%E7%B2%89&ie=utf-8&pn=0", .body = testing::list_page({"/p/1"})},
      {.target = "/p/1", .body = testing::thread_page(testing::local_date_before(1), signatures)}};
  std::mt19937 random(7);
  for (const std::string& sig : signatures) {
    std::string jpeg = testing::encode_jpeg(testing::qr_picture({kGroup + sig}));
    std::string padding;
    while (jpeg.size() + padding.size() < 60 * 1024) {
      std::string segment = "\xFF\xFE\xFF\xFF";  // a comment of 65533 bytes
      for (int i = 0; i < 65533; ++i) segment += static_cast<char>(random() & 0x7F);
      padding += segment;
    }
    jpeg.insert(2, padding);  // after the start of image
    routes.push_back({.target = "/forum/w%3D580/sign=" + sig + ".jpg", .body = jpeg});
  }
  return routes;
}

// The lines of `text`, without the line ends a Windows console adds.
std::vector<std::string> lines_of(std::string text) {
  std::erase(text, '\r');
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A run on a disk that cannot hold every copy, or holds none: each picture
// whose code was read and whose copy was not made is said once, for the
// cause `cause`, and counted apart; the codes counted are those archived,
// and no line says that the pictures were archived as always once one was
// not. Every file is named as it is meant to be named, not by its temporary
// name. Returns the number of pictures lost.
int expect_every_loss_said(const testing::ProcessResult& run, const fs::path& work, int pictures,
                           const std::string& cause) {
  EXPECT_EQ(run.status, 0) << run.err;
  const fs::path day = work / "img_ewm" / testing::local_date_before(0);
  int archived = 0;
  if (fs::exists(day)) {
    for (const std::string& name : folder_entries(day)) archived += name.ends_with(".jpg");
  }
  int lost = 0;
  bool all_archived = true;
  for (const std::string& line : lines_of(run.err)) {
    if (line.empty()) continue;
    EXPECT_THAT(line, StartsWith("提示：")) << run.err;
    EXPECT_THAT(line, Not(HasSubstr(".part"))) << line;
    if (line.find("图片照常存档") != line.npos) {
      EXPECT_TRUE(all_archived) << run.err;
    }
    if (line.starts_with("提示：无法存档图片 ")) {
      ++lost;
      all_archived = false;
      EXPECT_THAT(line, HasSubstr("（" + cause + "，")) << line;
      EXPECT_THAT(line, HasSubstr(testing::local_date_before(0))) << line;
      EXPECT_THAT(line, ::testing::EndsWith("），这个二维码没有保存。")) << line;
    }
    if (line.find("仍有效的二维码页面没有更新") != line.npos) {
      EXPECT_THAT(line, HasSubstr("index.html（" + cause + "，")) << line;
    }
  }
  EXPECT_EQ(lost + archived, pictures) << run.err;
  const std::string summary = "未能读取0张，" +
                              (lost > 0 ? "存档失败" + std::to_string(lost) + "张，" : "") +
                              "发现微信群二维码" + std::to_string(archived) + "个";
  EXPECT_THAT(run.out, HasSubstr(summary)) << run.out;
  return lost;
}

// Runs the program by `run` in a working folder on each disk of a table:
// two small ones, and one that is read-only, whose cause is `read_only`.
void on_every_disk(const std::string& read_only,
                   const std::function<testing::ProcessResult(const fs::path& work)>& run) {
  const struct {
    const char* what;
    std::string size;
    unsigned long flags;
    int pictures;
    std::string cause;
  } disks[] = {
      {"a 200 KiB disk", "200k", 0, 6, "磁盘已满"},
      {"a 400 KiB disk", "400k", 0, 12, "磁盘已满"},
      {"a read-only folder", "1m", MS_RDONLY, 4, read_only},
  };
  for (const auto& c : disks) {
    SCOPED_TRACE(c.what);
    testing::FixtureServer server(group_thread(c.pictures), testing::Certificate::trusted, 443, 80);
    testing::TempDir work;
    SmallDisk disk(work.path(), c.size, c.flags);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const int lost = expect_every_loss_said(run(work.path()), work.path(), c.pictures, c.cause);
    EXPECT_GT(lost, 0);
    if (c.flags == MS_RDONLY) {
      EXPECT_EQ(lost, c.pictures);
    }
  }
}

constexpr char kGroupInput[] = "互粉\n1\n";

TEST(IndexFaults, EveryPictureThatCouldNotBeArchivedIsSaidAndCountedApart) {
  if (!testing::enter_private_network()) return;
  on_every_disk("磁盘是只读的", [](const fs::path& work) {
    return testing::run_process(
        {TIEBA_EXE_PATH},
        {.input = kGroupInput, .env = {"PATH=/usr/bin:/bin"}, .cwd = work.string()});
  });
}

// The same under Wine, where the causes are Windows codes. Wine answers a
// read-only disk with ERROR_ACCESS_DENIED, not ERROR_WRITE_PROTECT.
TEST(WineIndexFaults, EveryPictureThatCouldNotBeArchivedIsSaidAndCountedApart) {
  const char* exe = std::getenv("TIEBA_WINE_EXE");
  const char* prefix = std::getenv("WINEPREFIX");
  if (!exe || !prefix) GTEST_SKIP() << "set TIEBA_WINE_EXE and WINEPREFIX";
  if (!testing::enter_private_network({"TIEBA_WINE_EXE", "WINEPREFIX"})) return;
  testing::WineSession wine(prefix);
  on_every_disk("没有权限", [&](const fs::path& work) {
    return wine.run({exe}, {.input = kGroupInput, .cwd = work.string()});
  });
}

}  // namespace
}  // namespace tieba
