// When the collector writes the page of codes: as soon as a picture's codes
// are archived, again after the walk or at the program's end when that
// failed, and never for a walk that archived nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "control/tieba_cai.h"
#include "platform/errors.h"
#include "testing/fakes.h"
#include "testing/forum_pages.h"
#include "testing/pictures/pictures.h"
#include "testing/shown_page.h"
#include "walk/forum_site.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using testing::list_page;
using testing::thread_page;

// The kw value is 互粉 in percent-encoded UTF-8, so it must change together with the forum name the
// tests walk; "0" appended as pn gives the first list page.
const std::string kList = "https://tieba.baidu.com/f?kw=%E4%BA%92%E7%B2%89&ie=utf-8&pn=";
const std::string kCode = "https://weixin.qq.com/g/AwYAAHxx-Hb9";

std::string thread(int n) { return "https://tieba.baidu.com/p/" + std::to_string(n); }
std::string picture(const std::string& sig) { return std::string(pic_prefix) + sig + ".jpg"; }

// Serves a forum of one list page with one thread, whose picture each test picks through
// serve_thread before it walks. The clock stands at 2026-12-18, one day after the post date, so
// the thread counts as recent.
class PageAfterWalkTest : public ::testing::Test {
 protected:
  PageAfterWalkTest() {
    fake.http.serve(kList + "0", list_page({"/p/1"}));
    fake.http.serve(picture("code"), testing::encode_jpeg(testing::qr_picture({kCode})));
    fake.http.serve(picture("none"), testing::encode_jpeg(testing::blank_picture(200, 200)));
  }
  // Called again between two walks, it changes the picture that thread 1 shows.
  void serve_thread(const std::string& sig) {
    fake.http.serve(thread(1), thread_page("2026-12-17", {sig}));
  }
  fs::path page() const { return fake.dir.path() / "img_ewm" / "index.html"; }

  testing::FakePlatform fake{{2026, 12, 18}};
};

TEST_F(PageAfterWalkTest, AWalkThatArchivedNothingLeavesTheFolderAsItWas) {
  serve_thread("none");
  tieba_cai collector(fake.platform);
  collector.ba_content("互粉", 1);
  collector.finish();
  EXPECT_EQ(testing::folder_entries(fake.dir.path()), std::vector<std::string>{});

  // A page put there by hand shows that a second walk without codes neither rewrites it nor adds
  // files beside it.
  fs::create_directories(page().parent_path());
  std::ofstream(page()) << "a page of an earlier run";
  collector.ba_content("互粉", 1);
  EXPECT_EQ(testing::folder_entries(page().parent_path()), std::vector<std::string>{"index.html"});
  EXPECT_EQ(testing::read_file(page()), "a page of an earlier run");
  EXPECT_EQ(fake.console.err, "");
}

TEST_F(PageAfterWalkTest, AWalkThatArchivedACodeWritesThePageWithItsCard) {
  serve_thread("code");
  tieba_cai collector(fake.platform);
  collector.ba_content("互粉", 1);
  const std::string html = testing::read_file(page());
  EXPECT_EQ(testing::card_texts(html), std::vector<std::string>{kCode}) << html;
  // Seven days after the post date that serve_thread gives, 2026-12-17.
  EXPECT_NE(html.find("<dt>最晚失效</dt><dd>2026-12-24</dd>"), std::string::npos) << html;

  // With the page gone, a needless write by the second walk or by finish() would show, since it
  // would create the file again.
  fs::remove(page());
  serve_thread("none");
  collector.ba_content("互粉", 1);
  collector.finish();  // nothing archived since the page was written
  EXPECT_FALSE(fs::exists(page()));
  EXPECT_EQ(fake.console.err, "");
}

TEST_F(PageAfterWalkTest, APageThatCannotBeWrittenCostsOneWarning) {
  serve_thread("code");
  // A folder that isn't empty, standing where the file belongs, makes each write fail.
  fs::create_directories(page() / "in the way");
  tieba_cai collector(fake.platform);
  collector.ba_content("互粉", 1);
  EXPECT_EQ(fake.console.err.rfind("提示：", 0), 0u) << fake.console.err;
  EXPECT_NE(fake.console.err.find("index.html"), std::string::npos) << fake.console.err;
  EXPECT_TRUE(fake.console.err.ends_with("，仍有效的二维码页面没有更新。\n")) << fake.console.err;
  // The write is tried twice, in picture_step and again after the walk because page_due_ is still
  // set; write_page keeps quiet the second time, as the line equals page_problem_.
  EXPECT_EQ(std::count(fake.console.err.begin(), fake.console.err.end(), '\n'), 1);
  EXPECT_TRUE(fs::is_directory(page() / "in the way"));
}

// The 3-second pause after the list page ends the program on an interrupt.
TEST_F(PageAfterWalkTest, AnInterruptThatEndsTheProgramMidWalkStillLeavesThePage) {
  serve_thread("code");
  fake.console.inputs = {"互粉", "1"};
  // Other pauses pass, so the walk gets through the thread and its picture first.
  fake.sleeper.on_sleep = [&] {
    if (fake.sleeper.pauses.back() == 3) throw Interrupted{};
  };
  EXPECT_EQ(run_program(fake.platform), 130);
  // The exception skips the write after the walk in ba_content, so the page must come from
  // picture_step or finish().
  const std::string html = testing::read_file(page());
  EXPECT_EQ(testing::card_texts(html), std::vector<std::string>{kCode}) << html;
}

}  // namespace
}  // namespace tieba
