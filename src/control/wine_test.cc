// The Windows executable under Wine, in a private network where the forum,
// the picture host and the notice server are a local fixture server. Runs
// when TIEBA_WINE_EXE names tieba_cai.exe and WINEPREFIX a prefix made by
// wineboot, which each test copies (tools/windows/test-wine.sh sets both).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/clock.h"
#include "testing/dialogue.h"
#include "testing/fakes.h"
#include "testing/fixture_server.h"
#include "testing/forum_pages.h"
#include "testing/local_forum.h"
#include "testing/private_network.h"
#include "testing/process.h"
#include "testing/wine_session.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using testing::kAskName;
using testing::kBanner;
using testing::Route;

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
    options.cwd = dir_.path().string();
    return wine_->run({std::getenv(kExeVariable)}, options);
  }

  testing::TempDir dir_;  // the program's working folder
  std::unique_ptr<testing::WineSession> wine_;
};

TEST_F(WineExecutable, TalksThroughPipesAndWarnsOfAnUnreadableNotice) {
  if (!enter()) return;  // nothing listens: the notice cannot be fetched
  testing::check_offline_run(run_tieba(testing::kOfflineInput));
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
  EXPECT_EQ(run.out, forum.expected_output(archived));
  forum.check_index(dir_.path(), archived, started, ended);
  forum.check_requests(server.requests());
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

}  // namespace
}  // namespace tieba
