// The Windows executable under Wine, in a private network where the forum,
// the picture host and the notice server are a local fixture server. Runs
// when TIEBA_WINE_EXE names tieba_cai.exe and WINEPREFIX a prefix made by
// wineboot, which each test copies (tools/windows/test-wine.sh sets both).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "control/settings.h"
#include "platform/clock.h"
#include "testing/dialogue.h"
#include "testing/fakes.h"
#include "testing/fixture_server.h"
#include "testing/forum_pages.h"
#include "testing/pictures.h"
#include "testing/private_network.h"
#include "testing/process.h"
#include "testing/wine_session.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using testing::kAskCount;
using testing::kAskName;
using testing::kBanner;
using testing::Route;

constexpr char kExeVariable[] = "TIEBA_WINE_EXE";
constexpr char kPrefixVariable[] = "WINEPREFIX";
const std::string kList = "/f?kw=%E4%BA%92%E7%B2%89&ie=utf-8&pn=";

std::string days_ago(int days) {
  time_t now = time(nullptr);
  tm local = {};
  localtime_r(&now, &local);
  return format_date(days_before({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, days));
}

Route notice(const std::string& text) { return {.target = "/yy/larkspur.txt", .body = text}; }

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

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
  auto run = run_tieba("\n2\n互粉\n0\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBanner + kAskName + kAskCount + testing::kEmptyAnswer + kBanner + kAskName +
                         kAskCount + testing::closing(0, 0, 0, 0, 0, days_ago(0)) + kBanner +
                         kAskName);
  EXPECT_EQ(run.err.rfind("提示：无法读取软件公告（", 0), 0u) << run.err;
  EXPECT_TRUE(run.err.ends_with("），继续运行。\n")) << run.err;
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
  const std::string recent = days_ago(2), old = days_ago(9);
  const std::string invitation =
      testing::encode_jpeg(testing::qr_picture({std::string(invite_prefix) + "AbCdEfGhIjKlMnOp"}));
  const std::string elsewhere =
      testing::encode_png(testing::qr_picture({"https://example.com/g/x"}), false);
  testing::FixtureServer server(
      {notice("1.0\nhttps://tieba-cai.invalid/dl\n新版本\n欢迎使用"),
       {.target = kList + "0", .body = testing::list_page({"/p/1", "/p/2"})},
       {.target = "/p/1", .body = testing::thread_page(recent, {"sig1", "sig2", "sig3"})},
       {.target = "/p/2", .body = testing::thread_page(old, {"sig4"})},
       {.target = "/forum/w%3D580/sign=sig1.jpg", .body = invitation},
       {.target = "/forum/w%3D580/sign=sig2.jpg", .body = elsewhere},
       {.target = kList + "50", .body = "<html>请输入验证码</html>"}},
      testing::Certificate::trusted, 443, 80);
  auto run = run_tieba("互粉\n3\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"img_ewm"});
  const fs::path archive = dir_.path() / "img_ewm" / days_ago(0);
  const std::vector<std::string> archived = entries(archive);
  ASSERT_EQ(archived.size(), 1u);
  const std::string name = archived[0];
  EXPECT_TRUE(std::regex_match(name, std::regex("[a-z0-9]{16}_" + recent + "\\.jpg"))) << name;
  EXPECT_EQ(testing::read_file(archive / name), invitation);
  EXPECT_EQ(run.out, "\n#################################\n\n欢迎使用\n" + kBanner + kAskName +
                         kAskCount + "https://tieba.baidu.com/p/1\n" + recent + "\n" + pic_prefix +
                         "sig1.jpg\n" + "检测到微信二维码：" + name + "\n" + pic_prefix +
                         "sig2.jpg\n" + pic_prefix + "sig3.jpg\n" +
                         "https://tieba.baidu.com/p/2\n帖子非近7天发布，跳过！\n" +
                         testing::kBlocked + testing::closing(2, 1, 3, 1, 1, days_ago(0)) +
                         kBanner + kAskName);
  std::vector<std::string> targets;
  for (const auto& r : server.requests()) {
    targets.push_back(r.target);
    EXPECT_EQ(r.tls, r.host != "tiebapic.baidu.com") << r.host << r.target;
    bool has_agent = false;
    for (const auto& [header, value] : r.headers) {
      EXPECT_NE(header, "Cookie");
      if (header == "User-Agent") has_agent = value == user_agent;
    }
    EXPECT_EQ(has_agent, r.host == "tieba.baidu.com") << r.host << r.target;
  }
  EXPECT_EQ(targets, (std::vector<std::string>{
                         "/yy/larkspur.txt", kList + "0", "/p/1", "/forum/w%3D580/sign=sig1.jpg",
                         "/forum/w%3D580/sign=sig2.jpg", "/forum/w%3D580/sign=sig3.jpg", "/p/2",
                         kList + "50"}));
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
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tieba
