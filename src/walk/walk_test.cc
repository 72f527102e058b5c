// The walk on its own, with a picture step of the test's making.
#include "walk/walk.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/errors.h"
#include "testing/dialogue.h"
#include "testing/fakes.h"
#include "testing/forum_pages.h"
#include "walk/forum_site.h"

namespace tieba {
namespace {

// The list address of forum "abc" up to its offset, which counts threads, not pages: walk_page
// asks for page_index * 50, so the first page is kList + "0" and a second would be kList + "50".
const std::string kList = std::string(tieba_base) + "/f?kw=abc&ie=utf-8&pn=";
const Headers kHeaders{{"User-Agent", "walk-test"}};

std::string thread(int n) { return std::string(tieba_base) + "/p/" + std::to_string(n); }
std::string picture(const std::string& sig) { return std::string(pic_prefix) + sig + ".jpg"; }

// Holds copies, since the link passed to the step is a temporary that ends with hand_on. The title
// is left out, so these tests do not compare it.
struct Seen {
  std::string url, post_date, thread;
  std::string forum = "abc";  // every link names the forum walked, as typed
  bool operator==(const Seen&) const = default;
};

class ForumWalkTest : public ::testing::Test {
 protected:
  // Records the link before it calls step, so a link whose step throws still appears in seen. A
  // test that needs its own step must set it before calling this.
  WalkCounts walk(long long pages) {
    return walk_forum(tools, kHeaders, "abc", pages, [this](const PictureLink& link) {
      seen.push_back({link.url, link.post_date, link.thread, link.forum});
      return step(link);
    });
  }

  // The clock's today, from which the cutoff is reckoned: posts of 2026-12-15 to 2026-12-17 pass
  // below, one of 2026-12-01 does not. Declared before tools, which holds references into it.
  testing::FakePlatform fake{{2026, 12, 18}};
  WalkTools tools{fake.http, fake.console, fake.clock, fake.sleeper, fake.interrupts};
  std::function<PictureReport(const PictureLink&)> step = [](const PictureLink&) {
    return PictureReport{};
  };
  std::vector<Seen> seen;
};

TEST_F(ForumWalkTest, HandsEachLinkOnWithItsThreadAndPostDate) {
  fake.http.serve(kList + "0", testing::list_page({"/p/1", "/p/2"}));
  fake.http.serve(thread(1), testing::thread_page("2026-12-15", {"a", "b"}));
  fake.http.serve(thread(2), testing::thread_page("2026-12-17", {"c"}));
  step = [](const PictureLink& link) {
    return PictureReport{.read = true, .codes = link.url == picture("b") ? 2 : 0};
  };
  const WalkCounts counts = walk(1);
  EXPECT_EQ(seen, (std::vector<Seen>{{picture("a"), "2026-12-15", thread(1)},
                                     {picture("b"), "2026-12-15", thread(1)},
                                     {picture("c"), "2026-12-17", thread(2)}}));
  EXPECT_EQ(counts.threads, 2);
  EXPECT_EQ(counts.recent, 2);
  EXPECT_EQ(counts.pictures, 3);
  EXPECT_EQ(counts.unread, 0);
  EXPECT_EQ(counts.codes, 2);
  for (const auto& request : fake.http.requests) EXPECT_EQ(request.options.headers, kHeaders);
}

TEST_F(ForumWalkTest, APictureThatFailsDropsOnlyThatPictureAndOneThatReturnedCounts) {
  fake.http.serve(kList + "0", testing::list_page({"/p/1"}));
  fake.http.serve(thread(1), testing::thread_page("2026-12-15", {"a", "b", "c", "d"}));
  // "a" throws, so hand_on keeps its starting report with read false; "b" returns read false
  // itself. Both count as unread, while "c" and "d" add one code each.
  step = [this](const PictureLink& link) {
    if (link.url == picture("a")) throw Failure("broken");
    if (link.url == picture("b")) return PictureReport{.read = false};
    if (link.url == picture("c")) fake.interrupts.simulate();
    return PictureReport{.read = true, .codes = 1};
  };
  const WalkCounts counts = walk(1);
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(counts.pictures, 4);
  // c's step returned: the interrupt that came during it skips nothing.
  EXPECT_EQ(counts.unread, 2);
  EXPECT_EQ(counts.codes, 2);
  // handle_thread must use up the interrupt, in its pause or in the check after it. Still pending
  // at the page pause, it could leave walk_forum as Interrupted, since nothing there catches it.
  EXPECT_FALSE(fake.interrupts.pending);
  EXPECT_EQ(fake.sleeper.pauses, (std::vector<int>{2, 3}));  // the thread still pauses
}

TEST_F(ForumWalkTest, OnlyAThreadHandledToTheEndPauses) {
  fake.http.serve(kList + "0", testing::list_page({"/p/1", "/p/2", "/p/3", "/p/4"}));
  fake.http.serve(thread(1), testing::thread_page("2026-12-01", {"old"}));  // too old
  fake.http.serve(thread(2), "<html>no date</html>");
  fake.http.serve(thread(3),
                  "<div class=\"post-tail-wrap\"><span class=\"tail-info\">"
                  "2026-12-16</span></div>");  // no post body
  // thread 4 cannot be fetched
  const WalkCounts counts = walk(1);
  // An address is printed and counted before its page is fetched, so thread 4 shows here and in
  // counts.threads. Thread 3 prints its date because the body is looked for only afterwards.
  EXPECT_EQ(fake.console.transcript, thread(1) + "\n帖子非近7天发布，跳过！\n" + thread(2) + "\n" +
                                         thread(3) + "\n2026-12-16\n" + thread(4) +
                                         "\n<pause 3>\n" + testing::kClosing);
  EXPECT_EQ(counts.threads, 4);
  EXPECT_EQ(counts.recent, 1);
  EXPECT_TRUE(seen.empty());
}

TEST_F(ForumWalkTest, LinksWithTerminalControlCharactersArePassedOverUnprinted) {
  // The escape character makes the first link unusable: its block ends as no_link, before anything
  // is printed, counted or fetched.
  fake.http.serve(kList + "0", testing::list_page({"/p/777\x1B]2;owned\x07", "/p/1"}));
  // "\xC2\x9B" is U+009B in UTF-8, a control character that a check for bytes below 0x20 would
  // miss. Bad signatures are passed over before hand_on, so they count neither as pictures nor as
  // unread, and the thread still ends as handled with its pause.
  fake.http.serve(thread(1),
                  testing::thread_page("2026-12-15", {"a\x1B[2J", "b", "c\xC2\x9B", "d"}));
  const WalkCounts counts = walk(1);
  EXPECT_EQ(fake.console.transcript, thread(1) + "\n2026-12-15\n" + picture("b") + "\n" +
                                         picture("d") + "\n<pause 2>\n<pause 3>\n" +
                                         testing::kClosing);
  EXPECT_EQ(seen, (std::vector<Seen>{{picture("b"), "2026-12-15", thread(1)},
                                     {picture("d"), "2026-12-15", thread(1)}}));
  EXPECT_EQ(counts.threads, 1);
  EXPECT_EQ(counts.pictures, 2);
  EXPECT_EQ(fake.http.requests.size(), 2u);  // the list page and thread 1
}

}  // namespace
}  // namespace tieba
