// The built executable as a process, in a private network where the forum,
// the picture host and the notice server are a local fixture server.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "testing/dialogue.h"
#include "testing/fakes.h"
#include "testing/fixture_server.h"
#include "testing/forum_pages.h"
#include "testing/local_forum.h"
#include "testing/pictures/pictures.h"
#include "testing/private_network.h"
#include "testing/process.h"
#include "testing/pty_process.h"
#include "testing/shown_page.h"

namespace tieba {
namespace {

using testing::ProcessOptions;
using testing::Route;

using testing::kAskCount;
using testing::kAskName;
using testing::kBanner;
using testing::kClosing;
// The forum name 互粉 is percent-encoded as UTF-8, three bytes for each character. The page offset
// is left off for the tests to add, with 0 for the first page.
const std::string kList = "/f?kw=%E4%BA%92%E7%B2%89&ie=utf-8&pn=";

Route notice(const std::string& text) { return testing::notice_route(text); }

// Replaces cwd and env in the options it is given. The program archives below its current folder,
// so each run gets the temporary one, and the short environment keeps the caller's settings, such
// as a proxy, out of the run. A test that needs other variables has to call run_process itself.
testing::ProcessResult run_tieba(const testing::TempDir& dir, ProcessOptions options) {
  options.cwd = dir.path().string();
  options.env = {"PATH=/usr/bin:/bin"};
  return testing::run_process({TIEBA_EXE_PATH}, options);
}

TEST(Executable, TalksThroughPipesAndWarnsOfAnUnreadableNotice) {
  if (!testing::enter_private_network()) return;
  testing::TempDir dir;  // nothing listens: the notice cannot be fetched
  testing::check_offline_run(run_tieba(dir, {.input = testing::kOfflineInput}));
}

// Started without standard input (or output, or error), the program takes
// the missing one for an empty one: it ends at the first prompt instead of
// waiting on a descriptor of its own that took the place.
TEST(Executable, StartedWithoutAStandardDescriptorEndsAtTheFirstPrompt) {
  if (!testing::enter_private_network()) return;  // nothing listens: no notice
  const struct {
    const char* closed;
    std::string out;
  } cases[] = {{"0<&-", kBanner + kAskName}, {"0<&- 2>&-", kBanner + kAskName}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closed);
    testing::TempDir dir;
    auto run = testing::run_process(
        {"/bin/sh", "-c", std::string("exec \"$0\" ") + c.closed, TIEBA_EXE_PATH},
        {.env = {"PATH=/usr/bin:/bin"}, .cwd = dir.path().string(), .timeout_s = 30});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// The line that ends the program names the forum as typed and the cause in
// words, then libcurl's own reason; through pipes nothing waits for Enter.
TEST(Executable, AListPageThatCannotBeFetchedEndsWithTheForumAndTheCause) {
  // The servers below listen on the real ports 443 and 80, which is why the private network has to
  // be entered before one is built. The test has nothing more to do when this returns false.
  if (!testing::enter_private_network()) return;
  const struct {
    const char* what;
    std::optional<testing::Certificate> server;
    std::string cause;
  } cases[] = {
      {"nothing listens", std::nullopt, "服务器拒绝连接，"},
      {"a certificate no trusted CA signed", testing::Certificate::untrusted,
       "服务器的证书无法验证，"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<testing::FixtureServer> server;
    // Without a certificate no server is started, so the connection is refused; with the untrusted
    // one it is reached and the TLS handshake fails.
    if (c.server) server.emplace(std::vector<Route>{}, *c.server, 443, 80);
    testing::TempDir dir;
    auto run = run_tieba(dir, {.input = "互粉\n1\n"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBanner + kAskName + kAskCount);
    const std::string line = "错误：无法打开贴吧“互粉”的第 1 页（" + c.cause;
    const std::size_t at = run.err.find(line);
    ASSERT_NE(at, std::string::npos) << run.err;
    // The message has to begin a line of its own, either at the very start or right after a line
    // end.
    EXPECT_TRUE(at == 0 || run.err[at - 1] == '\n') << run.err;
    // Being longer than the known text plus the closing bracket means that something stands
    // between them: libcurl's own reason, whose wording is left open.
    EXPECT_GT(run.err.size(), at + line.size() + std::string("）\n").size()) << run.err;
    EXPECT_TRUE(run.err.ends_with("）\n")) << run.err;
  }
}

TEST(Executable, WalksAForumServedLocally) {
  if (!testing::enter_private_network()) return;
  testing::LocalForum forum;
  testing::FixtureServer server(forum.routes(), testing::Certificate::trusted, 443, 80);
  testing::TempDir dir;
  // Taken just before and just after the run, so that a time noted by the program can be checked
  // to lie between the two.
  const std::string started = testing::local_time_now();
  auto run = run_tieba(dir, {.input = testing::LocalForum::kInput});
  const std::string ended = testing::local_time_now();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The real random source names the picture, so the name is known only after the run. It is read
  // from the archive first and then put into the expected output.
  const std::string archived = forum.check_archive(dir.path());
  EXPECT_EQ(run.out, forum.expected_output(archived));
  forum.check_index(dir.path(), archived, started, ended);
  forum.check_requests(server.requests());
}

// ZBar prints assertion warnings on standard error on some pictures; here a
// ZBar preloaded in front of the real one prints them on every picture. The
// user sees the program's own warning (the notice cannot be read) and none
// of the library's, while the walk goes on as ever.
TEST(Executable, OnlyTheProgramsOwnLinesReachStandardError) {
  if (!testing::enter_private_network()) return;
  testing::LocalForum forum;
  std::vector<Route> routes = forum.routes();
  // Only the targets are compared, so the empty text given to notice() does not matter. With its
  // route gone the notice cannot be read, while the forum is served as before.
  std::erase_if(routes, [](const Route& r) { return r.target == notice("").target; });
  testing::FixtureServer server(routes, testing::Certificate::trusted, 443, 80);
  testing::TempDir dir;
  // The log lies beside the working folder, not in it, so that folder holds nothing but what the
  // program wrote. It is removed by hand below, as it is not part of the TempDir.
  const std::filesystem::path scans =
      dir.path().parent_path() / (dir.path().filename().string() + ".scans");
  // run_tieba would replace the environment and lose the preloaded library, so the process is
  // started directly.
  auto run = testing::run_process(
      {TIEBA_EXE_PATH},
      {.input = testing::LocalForum::kInput,
       .env = {"PATH=/usr/bin:/bin", std::string("LD_PRELOAD=") + TIEBA_NOISY_ZBAR_PATH,
               // in the sanitizer build, its runtime need not come first
               "ASAN_OPTIONS=verify_asan_link_order=0", "NOISY_ZBAR_LOG=" + scans.string()},
       .cwd = dir.path().string()});
  std::ifstream noted(scans);
  const std::string noted_scans(std::istreambuf_iterator<char>(noted), {});
  std::filesystem::remove(scans);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(noted_scans, "scan\nscan\n");  // the library wrote its warning twice
  EXPECT_EQ(run.err.rfind("提示：无法读取软件公告（", 0), 0u) << run.err;
  EXPECT_TRUE(run.err.ends_with("），继续运行。\n")) << run.err;
  // Together with the fixed beginning and ending above, a single line end means that the warning
  // is all there is on standard error.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  forum.check_archive(dir.path());
}

TEST(Executable, AForcedUpdateOpensTheBrowserAndEnds) {
  if (!testing::enter_private_network()) return;
  // The notice gives version 1.1 while the collector's own is 1.0. Its third line, the text, is
  // printed in front of the address from its second.
  testing::FixtureServer server(
      {notice("1.1\nhttps://tieba-cai.invalid/dl?a=1&b=2\n请更新：\n0\n")},
      testing::Certificate::trusted, 443, 80);
  testing::TempDir dir, bin;
  const std::filesystem::path opened = dir.path() / "opened";
  // This script takes the place of the desktop's opener and writes each argument followed by a
  // bar. One bar after the whole address shows that it came as a single argument, not cut at the
  // &. Streaming a path puts it in double quotes, which here also quote it for the shell.
  std::ofstream(bin.path() / "xdg-open") << "#!/bin/sh\nprintf '%s|' \"$@\" > " << opened << "\n";
  std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);
  ProcessOptions options{.input = "互粉\n1\n"};
  options.cwd = dir.path().string();
  // The folder with the script comes first in PATH, so it is found before a real xdg-open.
  options.env = {"PATH=" + bin.path().string() + ":/usr/bin:/bin"};
  auto run = testing::run_process({TIEBA_EXE_PATH}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "请更新：https://tieba-cai.invalid/dl?a=1&b=2\n");
  EXPECT_EQ(run.err, "");
  // The program can end before the script has written its file, so the test looks for it every 100
  // ms, 50 times, which makes 5 s at most.
  for (int i = 0; i < 50 && !std::filesystem::exists(opened); ++i) usleep(100000);
  EXPECT_EQ(testing::read_file(opened), "https://tieba-cai.invalid/dl?a=1&b=2|");
}

TEST(Executable, InterruptsDropAThreadEndAtAPromptAndTwiceEndAtOnce) {
  if (!testing::enter_private_network()) return;
  const std::string recent = testing::local_date_before(1);
  testing::FixtureServer server(
      {notice("1.0\nhttps://x/\nm\n0"),
       {.target = kList + "0", .body = testing::list_page({"/p/1", "/p/2"})},
       {.target = "/p/1", .body = testing::thread_page(recent, {}), .delay_s = 30},
       {.target = "/p/2", .body = testing::thread_page(recent, {}), .delay_s = 3}},
      testing::Certificate::trusted, 443, 80);
  testing::TempDir dir;
  bool sent = false;
  ProcessOptions once{.input = "互粉\n1\n", .keep_input_open = true};
  once.on_output = [&](const std::string& out, pid_t pid) {
    if (!sent && out.find("/p/1\n") != std::string::npos) kill(pid, SIGINT), sent = true;
    if (out.find(kClosing) != std::string::npos && out.ends_with(kBanner + kAskName)) {
      kill(pid, SIGINT);
    }
  };
  auto run = run_tieba(dir, once);
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(run.out, kBanner + kAskName + kAskCount + "https://tieba.baidu.com/p/1\n" +
                         "\n已跳过：https://tieba.baidu.com/p/1\n" +
                         "https://tieba.baidu.com/p/2\n" + recent + "\n" +
                         testing::closing(2, 1, 0, 0, 0, testing::local_date_before(0)) + kBanner +
                         kAskName);

  ProcessOptions twice{.input = "互粉\n1\n", .keep_input_open = true};
  twice.on_output = [&](const std::string& out, pid_t pid) {
    if (!out.ends_with("/p/1\n")) return;
    kill(pid, SIGINT);
    usleep(200000);  // two separate signals, not one coalesced
    kill(pid, SIGINT);
  };
  run = run_tieba(dir, twice);
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(run.out.find(recent), std::string::npos) << run.out;  // thread 2 was not waited for
}

// A second Ctrl-C ends the program at once, while a thread is fetched, and
// the page already shows every code the walk archived before it.
TEST(Executable, ASecondInterruptLeavesThePageWithEveryCodeArchived) {
  if (!testing::enter_private_network()) return;
  const std::string recent = testing::local_date_before(1);
  const std::string group = "https://weixin.qq.com/g/AwYAAInterrupted-";
  std::vector<Route> routes{
      notice("1.0\nhttps://x/\nm\n0"),
      {.target = kList + "0", .body = testing::list_page({"/p/1", "/p/2"})},
      {.target = "/p/1", .body = testing::thread_page(recent, {"a", "b", "c"})},
      {.target = "/p/2", .body = testing::thread_page(recent, {}), .delay_s = 30}};
  // Each picture holds a different address, so three cards are expected and none can stand for
  // another.
  for (const std::string sig : {"a", "b", "c"}) {
    routes.push_back({.target = "/forum/w%3D580/sign=" + sig + ".jpg",
                      .body = testing::encode_jpeg(testing::qr_picture({group + sig}))});
  }
  testing::FixtureServer server(routes, testing::Certificate::trusted, 443, 80);
  testing::TempDir dir;
  ProcessOptions twice{.input = "互粉\n1\n", .keep_input_open = true};
  twice.on_output = [&](const std::string& out, pid_t pid) {
    // The address of thread 2 is printed once thread 1 is done, so all three pictures are archived
    // when the signals are sent.
    if (!out.ends_with("/p/2\n")) return;
    kill(pid, SIGINT);
    usleep(200000);
    kill(pid, SIGINT);
  };
  const auto run = run_tieba(dir, twice);
  EXPECT_EQ(run.status, 130);
  ASSERT_NE(run.out.find("https://tieba.baidu.com/p/2\n"), std::string::npos) << run.out;
  const std::string page = testing::read_file(dir.path() / "img_ewm" / "index.html");
  std::vector<std::string> texts = testing::card_texts(page);
  // Only the set of codes matters here, not the order of the cards.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{group + "a", group + "b", group + "c"}));
  // The heading has to count the same three codes as still valid.
  EXPECT_NE(page.find("3 个仍有效的二维码"), std::string::npos);
}

// Each wait notices an interrupt within 100 ms; the limits below leave room
// for a loaded machine, well under the wait that would go on otherwise.
using Clock = std::chrono::steady_clock;
constexpr auto kNoticed = std::chrono::milliseconds(500);

TEST(Executable, AnInterruptEndsADownloadThatTheServerHolds) {
  if (!testing::enter_private_network()) return;
  const std::string recent = testing::local_date_before(1);
  testing::FixtureServer server(
      {notice("1.0\nhttps://x/\nm\n0"),
       {.target = kList + "0", .body = testing::list_page({"/p/1", "/p/2"})},
       {.target = "/p/1", .body = testing::thread_page(recent, {}), .delay_s = 30},
       {.target = "/p/2", .body = testing::thread_page(recent, {})}},
      testing::Certificate::trusted, 443, 80);
  testing::TempDir dir;
  // A time point that still has its default value means that the event has not happened yet.
  Clock::time_point sent, next;
  ProcessOptions options{.input = "互粉\n1\n"};
  options.on_output = [&](const std::string& out, pid_t pid) {
    if (sent == Clock::time_point() && out.ends_with("/p/1\n")) {
      usleep(300000);  // the request is out: the wait is the server's
      sent = Clock::now();
      kill(pid, SIGINT);
    }
    // The next address marks the moment when the walk has left the held thread, so the difference
    // measures how long the interrupt took to work.
    if (next == Clock::time_point() && out.ends_with("/p/2\n")) next = Clock::now();
  };
  auto run = run_tieba(dir, options);
  // One interrupt drops only the thread. The walk ends normally and the next prompt finds the
  // input at its end, which gives status 0.
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_NE(next, Clock::time_point()) << run.out;
  EXPECT_LT(next - sent, kNoticed);
}

TEST(Executable, AnInterruptEndsThePauseBeforeTheUpdate) {
  if (!testing::enter_private_network()) return;
  testing::FixtureServer server({notice("1.1\nhttps://tieba-cai.invalid/dl\n请更新：\n0\n")},
                                testing::Certificate::trusted, 443, 80);
  testing::TempDir dir;
  Clock::time_point sent;
  ProcessOptions options;
  options.on_output = [&](const std::string& out, pid_t pid) {
    // Signals once, and only when the update line is the last thing printed, since the pause
    // follows it.
    if (sent != Clock::time_point() || !out.ends_with("请更新：https://tieba-cai.invalid/dl\n")) {
      return;
    }
    // Gives the program time to enter the pause, so that the signal interrupts the wait and not
    // the printing.
    usleep(200000);
    sent = Clock::now();
    kill(pid, SIGINT);
  };
  auto run = run_tieba(dir, options);
  auto ended = Clock::now();
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(run.err, "");  // nor was the browser started
  EXPECT_LT(ended - sent, kNoticed);
}

// At a terminal, Ctrl-C while typing an answer ends the program at once.
TEST(Executable, CtrlCAtATerminalPromptWithPartialInputEndsTheProgram) {
  if (!testing::enter_private_network()) return;  // nothing listens: no notice
  testing::TempDir dir;
  // A real terminal is needed: it turns the typed control character into a signal, where a pipe
  // would pass it on as plain input.
  testing::PtyProcess program({TIEBA_EXE_PATH}, {"PATH=/usr/bin:/bin"}, dir.path().string());
  ASSERT_TRUE(program.wait_for_output(kAskName, std::chrono::seconds(30))) << program.output();
  program.type("互粉");
  // The echo proves that the terminal has taken the characters. Without Enter they stay in its
  // line buffer, so the program is still waiting in its read.
  ASSERT_TRUE(program.wait_for_output(kAskName + "互粉", std::chrono::seconds(5)));
  usleep(200000);
  // Byte 3 is what Ctrl-C sends.
  program.type("\x03");
  auto sent = Clock::now();
  EXPECT_EQ(program.wait_for_exit(std::chrono::seconds(5)), 130) << program.output();
  EXPECT_LT(Clock::now() - sent, kNoticed);
}

}  // namespace
}  // namespace tieba
