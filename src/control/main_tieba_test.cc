/*
 * Runs the whole program in memory, from the notice through the prompts to the exit status, with
 * typed answers and a fake web. Session serves the notice and go() calls run_program; a test then
 * compares the complete console text and the requests made. The answers are used up in order, and
 * running out of them ends the program with status 0.
 */
#include <gtest/gtest.h>

#include "control/settings.h"
#include "control/tieba_cai.h"
#include "testing/dialogue.h"
#include "testing/fakes.h"
#include "testing/forum_pages.h"

namespace tieba {
namespace {

using testing::FakePlatform;

using testing::kAskName;
using testing::kBanner;
const std::string kPrompts = kAskName + testing::kAskCount;
const std::string kNoWalk = testing::closing(0, 0, 0, 0, 0);

struct Session {
  explicit Session(std::vector<std::string> answers) : fake({2026, 12, 18}, std::move(answers)) {
    // The notice names version 1.0, the same as the collector's, so the run goes straight on to
    // the prompts.
    fake.http.serve(notice_url, "1.0\nhttps://example.invalid/\n更新\n0");
  }
  int go() { return run_program(fake.platform); }
  FakePlatform fake;
};

TEST(PromptLoop, EmptyAnswersAndBadCountsAskAgain) {
  // The answers go in pairs, name then count, as both are asked for before either is checked. The
  // last count is only blanks: not empty, so it is refused as not whole.
  Session run({"", "2", "互粉", "", "互粉", "2.5", "互粉", "two", "互粉", "   "});
  EXPECT_EQ(run.go(), 0);  // end of input
  const std::string again = testing::kEmptyAnswer;
  const std::string not_whole = testing::kNotWhole;
  EXPECT_EQ(run.fake.console.out, kBanner + kPrompts + again + kBanner + kPrompts + again +
                                      kBanner + kPrompts + not_whole + kBanner + kPrompts +
                                      not_whole + kBanner + kPrompts + not_whole + kBanner +
                                      kAskName);
  EXPECT_EQ(run.fake.console.err, "");
  EXPECT_EQ(run.fake.http.requests.size(), 1u);  // the notice only
}

TEST(PromptLoop, HandsTheNameUnchangedAndTheCountConvertedToTheWalk) {
  // The full-width ２ between blanks counts as 2, while the two blanks of the name are kept and
  // sent as %20%20. Counts of 0 and -3 are accepted but fetch nothing.
  Session run({"  ", " \uff12 ", "a", "0", "b", "-3"});
  const std::string blanks = "https://tieba.baidu.com/f?kw=%20%20&ie=utf-8&pn=";
  run.fake.http.serve(blanks + "0", testing::list_page({}) + "<p>");
  EXPECT_EQ(run.go(), 0);
  EXPECT_EQ(run.fake.console.out, kBanner + kPrompts + testing::kBlocked + kNoWalk + kBanner +
                                      kPrompts + kNoWalk + kBanner + kPrompts + kNoWalk + kBanner +
                                      kAskName);
  // Two pages were asked for, but the walk stops at the blocked first one: the notice and one list
  // page.
  ASSERT_EQ(run.fake.http.requests.size(), 2u);
  EXPECT_EQ(run.fake.http.requests[1].url, blanks + "0");
}

TEST(Entry, AFailedListPageEndsWithOneLineOnStandardErrorAndStatusOne) {
  Session run({"互粉", "1"});
  EXPECT_EQ(run.go(), 1);
  EXPECT_EQ(run.fake.console.err,
            "错误：无法打开贴吧“互粉”的第 1 页（Couldn't connect to server）\n");
  EXPECT_EQ(run.fake.console.out, kBanner + kPrompts);
}

TEST(Entry, AnInterruptOutsideAThreadEndsQuietlyWithStatus130) {
  Session run({"互粉", "1"});
  run.fake.http.on_get = [](const std::string& url) {
    // The notice has to pass, so that the interrupt falls on the list page, after the prompts.
    if (url != notice_url) throw Interrupted{};
  };
  EXPECT_EQ(run.go(), 130);
  EXPECT_EQ(run.fake.console.err, "");
  EXPECT_EQ(run.fake.console.out, kBanner + kPrompts);
}

TEST(Collector, TakesTheRunDateAtConstruction) {
  FakePlatform fake({2027, 1, 5});
  tieba_cai collector(fake.platform);
  fake.clock.date = {2027, 1, 6};
  EXPECT_EQ(collector.time1, "2027-01-05");
  EXPECT_EQ(collector.banben, "1.0");
}

}  // namespace
}  // namespace tieba
