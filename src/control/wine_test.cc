// The Windows executable under Wine, in a private network where the forum,
// the picture host and the notice server are a local fixture server. Runs
// when TIEBA_WINE_EXE names tieba_cai.exe and WINEPREFIX a prefix made by
// wineboot, which each test copies (tools/windows/test-wine.sh sets both).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "record/page.h"
#include "testing/code_pages.h"
#include "testing/dialogue.h"
#include "testing/fakes.h"
#include "testing/fixture_server.h"
#include "testing/forum_pages.h"
#include "testing/local_forum.h"
#include "testing/private_network.h"
#include "testing/process.h"
#include "testing/shown_page.h"
#include "testing/wine_session.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using testing::kAskName;
using testing::kBanner;
using testing::Route;
using Clock = std::chrono::steady_clock;

// Each wait notices an interrupt within 100 ms; the limit leaves room for a
// loaded machine, well under the wait that would go on otherwise.
constexpr auto kNoticed = std::chrono::milliseconds(500);
const std::string kList = "/f?kw=%E4%BA%92%E7%B2%89&ie=utf-8&pn=";

constexpr char kExeVariable[] = "TIEBA_WINE_EXE";
constexpr char kPrefixVariable[] = "WINEPREFIX";

Route notice(const std::string& text) { return testing::notice_route(text); }

class WineExecutable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv(kExeVariable) || !std::getenv(kPrefixVariable)) {
      GTEST_SKIP() << "set " << kExeVariable << " and " << kPrefixVariable
                   << " (tools/windows/test-wine.sh does)";
    }
  }

  // In the private network, with a Wine session of the test's own in it.
  bool enter() {
    if (!testing::enter_private_network({kExeVariable, kPrefixVariable})) return false;
    wine_ = std::make_unique<testing::WineSession>(std::getenv(kPrefixVariable));
    return true;
  }

  testing::ProcessResult run_tieba(const std::string& input) {
    testing::ProcessOptions options;
    options.input = input;
    return run_tieba(options);
  }
  testing::ProcessResult run_tieba(testing::ProcessOptions options) {
    options.cwd = dir_.path().string();
    return wine_->run({std::getenv(kExeVariable)}, options);
  }

  testing::TempDir dir_;  // the program's working folder
  std::unique_ptr<testing::WineSession> wine_;
};

// Answers the two questions at the console, forum and page count, and waits
// for the line of the list page that cannot be fetched.
void answer_until_the_failure(testing::PtyProcess& program) {
  ASSERT_TRUE(program.wait_for_output(kAskName, std::chrono::seconds(60))) << program.output();
  ASSERT_TRUE(program.wait_for_keys_read(std::chrono::seconds(10))) << program.output();
  program.type("互粉\r");
  ASSERT_TRUE(program.wait_for_output(testing::kAskCount, std::chrono::seconds(10)))
      << program.output();
  program.type("1\r");
  ASSERT_TRUE(program.wait_for_output("错误：无法打开贴吧“互粉”的第 1 页（服务器拒绝连接，",
                                      std::chrono::seconds(30)))
      << program.output();
}

TEST_F(WineExecutable, TalksThroughPipesAndWarnsOfAnUnreadableNotice) {
  if (!enter()) return;  // nothing listens: the notice cannot be fetched
  testing::check_offline_run(run_tieba(testing::kOfflineInput), '\\');
}

// Wine trusts the roots of the system bundle, which the private network
// replaces by the test CA.
TEST_F(WineExecutable, RefusesAServerWhoseCertificateNoTrustedCaSigned) {
  if (!enter()) return;
  testing::FixtureServer server({notice("1.0\nhttps://tieba-cai.invalid/dl\n新版本\n欢迎使用")},
                                testing::Certificate::untrusted, 443, 80);
  auto run = run_tieba("");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBanner + kAskName);
  EXPECT_EQ(run.err.rfind("提示：无法读取软件公告（", 0), 0u) << run.err;
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(WineExecutable, WalksAForumServedLocallyAndArchivesTheInvitation) {
  if (!enter()) return;
  testing::LocalForum forum;
  testing::FixtureServer server(forum.routes(), testing::Certificate::trusted, 443, 80);
  const std::string started = testing::local_time_now();
  auto run = run_tieba(testing::LocalForum::kInput);
  const std::string ended = testing::local_time_now();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string archived = forum.check_archive(dir_.path());
  EXPECT_EQ(run.out, forum.expected_output(archived, '\\'));
  forum.check_index(dir_.path(), archived, started, ended);
  forum.check_requests(server.requests());
}

// The page of codes that the exe writes after its walk, from earlier days
// with codes of every kind (one day's index saved again in GBK), is the
// page that the Linux build writes from the same indexes on the same day.
TEST_F(WineExecutable, WritesThePageOfCodesByteForByteAsTheLinuxBuild) {
  if (!enter()) return;
  testing::LocalForum forum;
  testing::FixtureServer server(forum.routes(), testing::Certificate::trusted, 443, 80);
  const std::string day = testing::local_date_before(0);
  testing::write_sample_days(dir_.path(), *parse_date(day));
  auto run = run_tieba(testing::LocalForum::kInput);
  ASSERT_EQ(run.status, 0) << run.err;
  if (testing::local_date_before(0) != day) GTEST_SKIP() << "the run passed midnight";
  const std::string written = testing::read_file(dir_.path() / "img_ewm" / page_name);
  const std::vector<std::string> texts = testing::card_texts(written);  // and the walk's code
  for (const std::string& code : testing::sample_valid_codes()) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), code), texts.end()) << code;
  }

  testing::TempDir same;
  fs::copy(dir_.path() / "img_ewm", same.path() / "img_ewm", fs::copy_options::recursive);
  fs::remove(same.path() / "img_ewm" / page_name);
  CodePage(same.path()).write(*parse_date(day));
  EXPECT_EQ(testing::read_file(same.path() / "img_ewm" / page_name), written);
}

TEST_F(WineExecutable, AForcedUpdateHandsTheAddressToTheBrowserAndEnds) {
  if (!enter()) return;
  testing::FixtureServer server(
      {notice("1.1\nhttps://tieba-cai.invalid/dl?a=1&b=2\n请更新：\n0\n")},
      testing::Certificate::trusted, 443, 80);
  testing::TempDir bin;
  const fs::path opened = bin.path() / "opened", browser = bin.path() / "browser";
  std::ofstream(browser) << "#!/bin/sh\nprintf '%s|' \"$@\" > " << opened << ".part && mv "
                         << opened << ".part " << opened << "\n";
  fs::permissions(browser, fs::perms::owner_all);
  wine_->set_browser(browser);
  auto run = run_tieba("互粉\n1\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "请更新：https://tieba-cai.invalid/dl?a=1&b=2\n");
  EXPECT_EQ(run.err, "");
  for (int i = 0; i < 100 && !fs::exists(opened); ++i) usleep(100000);
  EXPECT_EQ(testing::read_file(opened), "https://tieba-cai.invalid/dl?a=1&b=2|");
  EXPECT_EQ(testing::folder_entries(dir_.path()), std::vector<std::string>{});
}

// Wine turns the signal into the console's Ctrl-C event.
TEST_F(WineExecutable, AnInterruptEndsADownloadThatTheServerHolds) {
  if (!enter()) return;
  const std::string recent = testing::local_date_before(1);
  testing::FixtureServer server(
      {notice("1.0\nhttps://x/\nm\n0"),
       {.target = kList + "0", .body = testing::list_page({"/p/1", "/p/2"})},
       {.target = "/p/1", .body = testing::thread_page(recent, {}), .delay_s = 30},
       {.target = "/p/2", .body = testing::thread_page(recent, {})}},
      testing::Certificate::trusted, 443, 80);
  Clock::time_point sent, next;
  testing::ProcessOptions options{.input = "互粉\n1\n"};
  options.on_output = [&](const std::string& out, pid_t pid) {
    if (sent == Clock::time_point() && out.ends_with("/p/1\n")) {
      usleep(500000);  // the request is out: the wait is the server's
      sent = Clock::now();
      kill(pid, SIGINT);
    }
    if (next == Clock::time_point() && out.ends_with("/p/2\n")) next = Clock::now();
  };
  auto run = run_tieba(options);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_NE(next, Clock::time_point()) << run.out;
  EXPECT_LT(next - sent, kNoticed);
}

TEST_F(WineExecutable, AnInterruptEndsThePauseBeforeTheUpdate) {
  if (!enter()) return;
  testing::FixtureServer server({notice("1.1\nhttps://tieba-cai.invalid/dl\n请更新：\n0\n")},
                                testing::Certificate::trusted, 443, 80);
  Clock::time_point sent;
  testing::ProcessOptions options;
  options.on_output = [&](const std::string& out, pid_t pid) {
    if (sent != Clock::time_point() || !out.ends_with("请更新：https://tieba-cai.invalid/dl\n")) {
      return;
    }
    usleep(200000);
    sent = Clock::now();
    kill(pid, SIGINT);
  };
  auto run = run_tieba(options);
  auto ended = Clock::now();
  EXPECT_EQ(run.status, 130);
  EXPECT_LT(ended - sent, kNoticed);
}

// Started from a terminal, the program reads the console with ReadConsoleW;
// Ctrl-C typed while an answer is half written ends it, Enter or not.
TEST_F(WineExecutable, CtrlCAtAConsolePromptWithPartialInputEndsTheProgram) {
  if (!enter()) return;  // nothing listens: no notice
  auto program = wine_->start_on_terminal({std::getenv(kExeVariable)}, dir_.path().string());
  ASSERT_TRUE(program->wait_for_output(kAskName, std::chrono::seconds(60))) << program->output();
  std::size_t prompt_end = program->output().size();
  program->type("互粉");
  ASSERT_TRUE(program->wait_for_output("互粉", std::chrono::seconds(10), prompt_end))
      << program->output();
  usleep(300000);
  program->type("\x03");
  auto sent = Clock::now();
  EXPECT_EQ(program->wait_for_exit(std::chrono::seconds(10)), 130) << program->output();
  EXPECT_LT(Clock::now() - sent, kNoticed);
}

// Wine gives a program started from a terminal a console of its own, as a
// double-click does on Windows: it lists the program alone. A failure's line
// stays on it until Enter.
TEST_F(WineExecutable, AConsoleOfItsOwnWaitsForEnterAfterTheLastLine) {
  if (!enter()) return;  // nothing listens: no notice, no list page
  auto program = wine_->start_on_terminal({std::getenv(kExeVariable)}, dir_.path().string());
  answer_until_the_failure(*program);
  ASSERT_TRUE(program->wait_for_output("按回车键退出", std::chrono::seconds(30)))
      << program->output();
  EXPECT_EQ(program->wait_for_exit(std::chrono::seconds(2)), std::nullopt) << "no wait";
  program->type("\r");
  EXPECT_EQ(program->wait_for_exit(std::chrono::seconds(10)), 1) << program->output();
}

// Started from cmd, which shares the console and stays, it ends at once.
TEST_F(WineExecutable, AConsoleThatCmdSharesEndsAtOnce) {
  if (!enter()) return;
  std::string exe = "Z:" + std::string(std::getenv(kExeVariable));
  std::replace(exe.begin(), exe.end(), '/', '\\');
  auto program = wine_->start_on_terminal({"cmd", "/c", exe}, dir_.path().string());
  answer_until_the_failure(*program);
  EXPECT_EQ(program->wait_for_exit(std::chrono::seconds(30)), 1) << program->output();
  EXPECT_EQ(program->output().find("按回车键退出"), std::string::npos) << program->output();
}

}  // namespace
}  // namespace tieba
