#include <gtest/gtest.h>

#include "control/tieba_cai.h"
#include "testing/dialogue.h"
#include "testing/fakes.h"
#include "testing/forum_pages.h"
#include "walk/forum_site.h"

namespace tieba {
namespace {

using testing::closing;
using testing::FakePlatform;
using testing::kBlocked;
using testing::list_page;
using testing::thread_page;

const std::string kList = "https://tieba.baidu.com/f?kw=%E4%BA%92%E7%B2%89&ie=utf-8&pn=";

std::string thread(int n) { return "https://tieba.baidu.com/p/" + std::to_string(n); }
std::string picture(const std::string& sig) { return std::string(pic_prefix) + sig + ".jpg"; }

class WalkTest : public ::testing::Test {
 protected:
  FakePlatform fake{{2026, 12, 18}};
  tieba_cai collector{fake.platform};

  std::vector<std::string> requested() const {
    std::vector<std::string> urls;
    for (const auto& r : fake.http.requests) urls.push_back(r.url);
    return urls;
  }
};

TEST_F(WalkTest, WalksPagesThreadsAndPicturesWithTheirPauses) {
  fake.http.serve(kList + "0",
                  list_page({"/p/1", "/p/2", "@evil.host/x", "/p/3", "/p/4"}) +
                      "<div class=\"threadlist_title pull_left j_th_tit \">no link</div>");
  fake.http.serve(thread(1), thread_page("2026-12-15", {"abc", "def", "abc"}));
  fake.http.serve(thread(2), thread_page("2026-12-09", {"old"}));  // 9 days before
  // thread 3 cannot be fetched
  fake.http.serve(thread(4), thread_page("2026-12-10", {}));  // exactly 8 days before
  fake.http.serve(kList + "50", list_page({"/p/5"}));
  fake.http.serve(thread(5), "<html>no tail here</html>");

  collector.ba_content("互粉", 2);

  EXPECT_EQ(fake.console.transcript, thread(1) + "\n2026-12-15\n" + picture("abc") + "\n" +
                                         picture("def") + "\n" + picture("abc") + "\n<pause 2>\n" +
                                         thread(2) + "\n帖子非近7天发布，跳过！\n" + thread(3) +
                                         "\n" + thread(4) + "\n2026-12-10\n<pause 2>\n<pause 3>\n" +
                                         thread(5) + "\n<pause 3>\n" + closing(5, 2, 3, 3, 0));
  EXPECT_EQ(requested(), (std::vector<std::string>{kList + "0", thread(1), picture("abc"),
                                                   picture("def"), picture("abc"), thread(2),
                                                   thread(3), thread(4), kList + "50", thread(5)}));
  for (const auto& r : fake.http.requests) {
    bool forum_page = r.url.rfind(tieba_base, 0) == 0;
    EXPECT_EQ(r.options.headers, forum_page ? collector.headers : Headers{}) << r.url;
    // A page that trickles in fails like one that stalls.
    if (forum_page) {
      EXPECT_EQ(r.options.total_timeout_ms, 5 * 60 * 1000) << r.url;
    }
  }
  EXPECT_EQ(collector.headers, (Headers{{"User-Agent", user_agent}}));
}

TEST_F(WalkTest, PageOffsetsStepByFifty) {
  fake.http.serve(kList + "0", list_page({"/p/9"}));
  fake.http.serve(kList + "50", list_page({"/p/9"}));
  fake.http.serve(kList + "100", list_page({"/p/9"}));
  collector.ba_content("互粉", 3);
  EXPECT_EQ(requested(), (std::vector<std::string>{kList + "0", thread(9), kList + "50", thread(9),
                                                   kList + "100", thread(9)}));
  EXPECT_EQ(fake.sleeper.pauses, (std::vector<int>{3, 3, 3}));
}

TEST_F(WalkTest, PageWithoutTitleBlocksShowsTheBlockedNoticeWithoutPause) {
  fake.http.serve(kList + "0", "<html>安全验证</html>", 403);
  collector.ba_content("互粉", 5);
  EXPECT_EQ(fake.console.transcript, kBlocked + closing(0, 0, 0, 0, 0));
  EXPECT_EQ(requested(), std::vector<std::string>{kList + "0"});
}

TEST_F(WalkTest, NoPagesForZeroOrNegativeCounts) {
  for (long long yeshu : {0LL, -3LL}) {
    fake.console.transcript.clear();
    collector.ba_content("互粉", yeshu);
    EXPECT_EQ(fake.console.transcript, closing(0, 0, 0, 0, 0));
  }
  EXPECT_TRUE(fake.http.requests.empty());
}

TEST_F(WalkTest, ListPageThatCannotBeFetchedLeavesTheWalk) {
  try {
    collector.ba_content("互粉", 1);
    FAIL() << "expected the failure to leave the walk";
  } catch (const HttpError& e) {
    EXPECT_EQ(std::string(e.what()), kList + "0（Couldn't connect to server）");
  }
  EXPECT_EQ(fake.console.transcript, "");
}

TEST_F(WalkTest, InterruptDropsTheThreadButEndsTheWalkDuringListFetchOrPause) {
  fake.http.serve(kList + "0", list_page({"/p/1", "/p/2"}));
  fake.http.serve(thread(1), thread_page("2026-12-15", {}));
  fake.http.serve(thread(2), thread_page("2026-12-16", {}));
  fake.http.on_get = [](const std::string& url) {
    if (url == thread(1)) throw Interrupted{};
  };
  int pauses = 0;
  fake.sleeper.on_sleep = [&] {
    if (++pauses == 2) throw Interrupted{};  // the list page's 3-second pause
  };
  EXPECT_THROW(collector.ba_content("互粉", 2), Interrupted);
  EXPECT_EQ(fake.console.transcript,
            thread(1) + "\n" + thread(2) + "\n2026-12-16\n<pause 2>\n<pause 3>\n");
}

TEST_F(WalkTest, CutoffIsTakenAnewForEveryThread) {
  fake.http.serve(kList + "0", list_page({"/p/1", "/p/2"}));
  fake.http.serve(thread(1), thread_page("2026-12-10", {}));
  fake.http.serve(thread(2), thread_page("2026-12-10", {}));
  fake.http.on_get = [&](const std::string& url) {
    if (url == thread(2)) fake.clock.date = {2026, 12, 19};  // midnight passed
  };
  collector.ba_content("互粉", 1);
  EXPECT_EQ(fake.console.transcript, thread(1) + "\n2026-12-10\n<pause 2>\n" + thread(2) +
                                         "\n帖子非近7天发布，跳过！\n<pause 3>\n" +
                                         closing(2, 1, 0, 0, 0));
  EXPECT_EQ(collector.time1, "2026-12-18");
}

}  // namespace
}  // namespace tieba
