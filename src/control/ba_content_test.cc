/*
 * Runs the forum walk, tieba_cai::ba_content, from start to end on fakes of the network, clock,
 * console, sleeper and random source, and compares what it prints, requests and writes with the
 * expected text. Each test serves its pages and sets its hooks before it starts the walk, since an
 * address not served by then fails like a dead connection. WalkTest covers paging, pauses, the age
 * limit and interrupts. WalkIndexTest serves pictures with real QR codes and checks the archive
 * folder and its index, building the expected rows with the helpers of record/index_format.h.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "control/tieba_cai.h"
#include "platform/shown_path.h"
#include "record/index_format.h"
#include "screen/decode.h"
#include "screen/second_scan.h"
#include "testing/dialogue.h"
#include "testing/fakes.h"
#include "testing/forum_pages.h"
#include "testing/pictures/pictures.h"
#include "walk/forum_site.h"

namespace tieba {
namespace {

using testing::closing;
using testing::FakePlatform;
using testing::kBlocked;
using testing::list_page;
using testing::thread_page;

// The forum name 互粉 is percent-encoded as UTF-8; pn is left open so that a test can append the
// offset of a list page.
const std::string kList = "https://tieba.baidu.com/f?kw=%E4%BA%92%E7%B2%89&ie=utf-8&pn=";

std::string thread(int n) { return "https://tieba.baidu.com/p/" + std::to_string(n); }
std::string picture(const std::string& sig) { return std::string(pic_prefix) + sig + ".jpg"; }

class WalkTest : public ::testing::Test {
 protected:
  // Must stay declared before the collector, which is constructed from fake.platform.
  FakePlatform fake{{2026, 12, 18}};
  tieba_cai collector{fake.platform};

  // Addresses in the order they were requested, repeats and failed fetches included.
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
  // The picture abc is listed twice on purpose: the walk shows and requests it twice. None of the
  // pictures is served, so all three fetches fail without ending the thread.
  fake.http.serve(thread(1), thread_page("2026-12-15", {"abc", "def", "abc"}));
  fake.http.serve(thread(2), thread_page("2026-12-09", {"old"}));  // 9 days before
  // thread 3 cannot be fetched
  fake.http.serve(thread(4), thread_page("2026-12-10", {}));  // exactly 8 days before
  fake.http.serve(kList + "50", list_page({"/p/5"}));
  // A thread page in which no date is found: its address is shown, but neither a date nor a
  // 2-second pause follows.
  fake.http.serve(thread(5), "<html>no tail here</html>");

  collector.ba_content("互粉", 2);

  // The transcript mixes output and pauses, so it also proves their order. The 2-second pause
  // follows only threads 1 and 4, which passed the date check; the too old, unfetched and undated
  // ones go straight on. The 3-second pause ends each list page. The closing figures fit this run:
  // five threads, two of them recent enough, three pictures, three of those failed, no code.
  EXPECT_EQ(fake.console.transcript, thread(1) + "\n2026-12-15\n" + picture("abc") + "\n" +
                                         picture("def") + "\n" + picture("abc") + "\n<pause 2>\n" +
                                         thread(2) + "\n帖子非近7天发布，跳过！\n" + thread(3) +
                                         "\n" + thread(4) + "\n2026-12-10\n<pause 2>\n<pause 3>\n" +
                                         thread(5) + "\n<pause 3>\n" + closing(5, 2, 3, 3, 0));
  EXPECT_EQ(requested(), (std::vector<std::string>{kList + "0", thread(1), picture("abc"),
                                                   picture("def"), picture("abc"), thread(2),
                                                   thread(3), thread(4), kList + "50", thread(5)}));
  // Forum pages are asked for with the collector's headers, pictures with none. The address prefix
  // decides which rule applies to a request.
  for (const auto& r : fake.http.requests) {
    bool forum_page = r.url.rfind(tieba_base, 0) == 0;
    EXPECT_EQ(r.options.headers, forum_page ? collector.headers : Headers{}) << r.url;
    // A page that trickles in fails like one that stalls.
    if (forum_page) {
      EXPECT_EQ(r.options.total_timeout_ms, 5 * 60 * 1000) << r.url;
    }
  }
  // The walk must leave the collector's own headers as they were, with the user agent alone.
  EXPECT_EQ(collector.headers, (Headers{{"User-Agent", user_agent}}));
}

// The offset is 50 × (page − 1), so three pages give 0, 50 and 100. Thread 9 is never served; it
// is tried again on each page that lists it, and only the pauses of the list pages remain.
TEST_F(WalkTest, PageOffsetsStepByFifty) {
  fake.http.serve(kList + "0", list_page({"/p/9"}));
  fake.http.serve(kList + "50", list_page({"/p/9"}));
  fake.http.serve(kList + "100", list_page({"/p/9"}));
  collector.ba_content("互粉", 3);
  EXPECT_EQ(requested(), (std::vector<std::string>{kList + "0", thread(9), kList + "50", thread(9),
                                                   kList + "100", thread(9)}));
  EXPECT_EQ(fake.sleeper.pauses, (std::vector<int>{3, 3, 3}));
}

// A list page without any title block ends the walk at once: of five pages only the first is
// requested. The 403 alone raises no failure here, and the closing lines still appear.
TEST_F(WalkTest, PageWithoutTitleBlocksShowsTheBlockedNoticeWithoutPause) {
  fake.http.serve(kList + "0", "<html>安全验证</html>", 403);
  collector.ba_content("互粉", 5);
  EXPECT_EQ(fake.console.transcript, kBlocked + closing(0, 0, 0, 0, 0));
  EXPECT_EQ(requested(), std::vector<std::string>{kList + "0"});
}

TEST_F(WalkTest, NoPagesForZeroOrNegativeCounts) {
  // The transcript is cleared for each count because the fixture is shared by both rounds; the
  // closing lines must come from the round just run.
  for (long long yeshu : {0LL, -3LL}) {
    fake.console.transcript.clear();
    collector.ba_content("互粉", yeshu);
    EXPECT_EQ(fake.console.transcript, closing(0, 0, 0, 0, 0));
  }
  EXPECT_TRUE(fake.http.requests.empty());
}

// The failure names the forum as typed and the page, counted from 1.
TEST_F(WalkTest, ListPageThatCannotBeFetchedLeavesTheWalk) {
  // Gives the message of the Failure, or a text no expectation matches, so that a walk that ends
  // normally fails the comparison visibly.
  const auto failure_of = [this](long long pages) -> std::string {
    try {
      collector.ba_content("互粉", pages);
    } catch (const Failure& e) {
      return e.what();
    }
    return "no failure";
  };
  EXPECT_EQ(failure_of(1), "无法打开贴吧“互粉”的第 1 页（Couldn't connect to server）");
  // A failure on the first list page leaves nothing on the console, not even the closing lines.
  EXPECT_EQ(fake.console.transcript, "");

  // One title block is enough for the page not to count as blocked, even without a link. The walk
  // pauses and goes on to page 2, which is not served.
  fake.http.serve(kList + "0", "<div class=\"threadlist_title pull_left j_th_tit \">no link</div>");
  EXPECT_EQ(failure_of(2), "无法打开贴吧“互粉”的第 2 页（Couldn't connect to server）");
  EXPECT_EQ(fake.console.transcript, "<pause 3>\n");
}

TEST_F(WalkTest, InterruptDropsTheThreadButEndsTheWalkDuringListFetchOrPause) {
  fake.http.serve(kList + "0", list_page({"/p/1", "/p/2"}));
  fake.http.serve(thread(1), thread_page("2026-12-15", {}));
  fake.http.serve(thread(2), thread_page("2026-12-16", {}));
  // Thrown during the fetch of a thread, the interrupt costs only that thread: the skip notice
  // follows and thread 2 is read as usual.
  fake.http.on_get = [](const std::string& url) {
    if (url == thread(1)) throw Interrupted{};
  };
  int pauses = 0;
  // Thread 1 was dropped before its pause, so the first pause is the 2 seconds after thread 2 and
  // the second is the list page's. There the interrupt leaves ba_content, and no closing lines are
  // printed.
  fake.sleeper.on_sleep = [&] {
    if (++pauses == 2) throw Interrupted{};  // the list page's 3-second pause
  };
  EXPECT_THROW(collector.ba_content("互粉", 2), Interrupted);
  EXPECT_EQ(fake.console.transcript, thread(1) + "\n\n已跳过：" + thread(1) + "\n" + thread(2) +
                                         "\n2026-12-16\n<pause 2>\n<pause 3>\n");
}

TEST_F(WalkTest, CutoffIsTakenAnewForEveryThread) {
  fake.http.serve(kList + "0", list_page({"/p/1", "/p/2"}));
  fake.http.serve(thread(1), thread_page("2026-12-10", {}));
  fake.http.serve(thread(2), thread_page("2026-12-10", {}));
  // The date changes while thread 2 is being fetched, so the cutoff has to be worked out after the
  // fetch. 2026-12-10 is 8 days before the 18th and passes, but 9 days before the 19th and is
  // skipped.
  fake.http.on_get = [&](const std::string& url) {
    if (url == thread(2)) fake.clock.date = {2026, 12, 19};  // midnight passed
  };
  collector.ba_content("互粉", 1);
  EXPECT_EQ(fake.console.transcript, thread(1) + "\n2026-12-10\n<pause 2>\n" + thread(2) +
                                         "\n帖子非近7天发布，跳过！\n<pause 3>\n" +
                                         closing(2, 1, 0, 0, 0));
  // The run keeps its start date although the clock has moved on.
  EXPECT_EQ(collector.time1, "2026-12-18");
}

// The index of the codes found, img_ewm/<run date>/index.csv.
class WalkIndexTest : public ::testing::Test {
 protected:
  // The UTF-8 byte order mark, expected once at the start of an index, before the header.
  static constexpr char kMark[] = "\xEF\xBB\xBF";
  // The bytes of the header and of a row are index_test's; here, what the
  // walk puts into the rows.
  static inline const std::string kHeader = csv_line(index_header());

  // Takes the day as text, zero-padded as in 2027-01-05.
  std::filesystem::path folder(const std::string& day) const {
    return fake.dir.path() / "img_ewm" / day;
  }
  // Fixed to the run date set in the fixture's fake clock; a test that starts on another date
  // cannot use it.
  std::filesystem::path index() const { return folder("2027-01-05") / "index.csv"; }

  // Serves a picture whose codes carry `codes`; returns the invitations in
  // the order the screening reads them.
  std::vector<std::string> serve_codes(const std::string& sig,
                                       const std::vector<std::string>& codes) {
    // The expected order comes from the same decoding and reading the walk uses, because the codes
    // of one picture need not be found in the order they were drawn.
    const std::string body = testing::encode_jpeg(testing::qr_picture(codes));
    fake.http.serve(picture(sig), body);
    return invitations_in(decode_grey(body));
  }

  static std::string line(const std::string& name) { return "检测到微信二维码：" + name + "\n"; }

  // The row of a code found at `found` in picture `sig` of thread `t` of
  // the forum 互粉, whose title the list page gives as "互粉 <t>".
  static std::string row(const std::string& found, const std::string& file,
                         const std::string& invitation, int t, const std::string& posted,
                         const std::string& expiry, const std::string& sig,
                         const std::string& earlier) {
    // Pass the values raw: csv_line does the quoting. The designated initializers must follow the
    // order in which IndexRecord declares its fields, or the code does not compile.
    return csv_line(index_record({.found = found,
                                  .file = file,
                                  .invitation = invitation,
                                  .thread = thread(t),
                                  .post_date = posted,
                                  .expiry = expiry,
                                  .picture = picture(sig),
                                  .earlier = earlier,
                                  .title = "互粉 " + std::to_string(t),
                                  .forum = "互粉"},
                                 written_places()));
  }

  FakePlatform fake{{2027, 1, 5}};  // the cutoff is 2026-12-28
  tieba_cai collector{fake.platform};
};

TEST_F(WalkIndexTest, RowsFollowTheDetectionLinesWithEveryColumn) {
  const std::string a = "https://weixin.qq.com/g/AwYAAHxx-Hb9";
  const std::string b = "join: https://weixin.qq.com/g/AwYAAB-second";
  // Comma, quotes and a line break in one invitation, so that the row needs CSV quoting; the next
  // one starts with an equals sign, as a spreadsheet formula does.
  const std::string quoted = "https://weixin.qq.com/g/q,\"x\"\nnext";
  const std::string formula = "=HYPERLINK(\"https://weixin.qq.com/g/f\")";
  fake.http.serve(kList + "0", list_page({"/p/1", "/p/2", "/p/3"}));
  fake.http.serve(thread(1), thread_page("2026-12-30", {"two", "none", "again"}));
  fake.http.serve(thread(2), thread_page("2027-1-3", {"quoted"}));
  // A date that does not exist passes the age check, and its row gets an empty expiry.
  fake.http.serve(thread(3), thread_page("2027-13-40", {"formula"}));
  const std::vector<std::string> two = serve_codes("two", {a, b});  // in the reading's order
  ASSERT_THAT(two, ::testing::UnorderedElementsAre(a, b));
  serve_codes("none", {"https://example.com/g/x"});
  serve_codes("again", {a});
  serve_codes("quoted", {quoted});
  serve_codes("formula", {formula});

  collector.ba_content("互粉", 1);

  // The draws of FakeRandom name the five pictures.
  const std::string first = "abcdefghijklmnop_2026-12-30.jpg";
  // Names are runs of 16 from a cycle of a to z and 0 to 9. The second run, qrstuvwxyz012345, is
  // missing here because it was spent on the picture "none", which holds no invitation and is not
  // archived.
  const std::string third = "6789abcdefghijkl_2026-12-30.jpg";
  const std::string fourth = "mnopqrstuvwxyz01_2027-1-3.jpg";
  const std::string fifth = "23456789abcdefgh_2027-13-40.jpg";
  // The picture with two invitations gives two detection lines with the same file name, one for
  // each code.
  EXPECT_EQ(fake.console.transcript,
            thread(1) + "\n2026-12-30\n" + picture("two") + "\n" + line(first) + line(first) +
                picture("none") + "\n" + picture("again") + "\n" + line(third) + "<pause 2>\n" +
                thread(2) + "\n2027-1-3\n" + picture("quoted") + "\n" + line(fourth) +
                "<pause 2>\n" + thread(3) + "\n2027-13-40\n" + picture("formula") + "\n" +
                line(fifth) + "<pause 2>\n<pause 3>\n" + closing(3, 3, 5, 0, 5, "2027-01-05"));
  EXPECT_EQ(fake.console.err, "");
  // Each row is stamped one second after the last. The digit is appended to a fixed 0, so this
  // works for 0 to 9 only.
  auto at = [](int second) { return "2027-01-05 09:30:0" + std::to_string(second); };
  // The expiry is the post date plus 7 days: 2026-12-30 gives 2027-01-06. The invitation in
  // "again" was already recorded from "two", so its last date column names the run's own day.
  EXPECT_EQ(testing::read_file(index()),
            kMark + kHeader + row(at(0), first, two[0], 1, "2026-12-30", "2027-01-06", "two", "") +
                row(at(1), first, two[1], 1, "2026-12-30", "2027-01-06", "two", "") +
                row(at(2), third, a, 1, "2026-12-30", "2027-01-06", "again", "2027-01-05") +
                row(at(3), fourth, quoted, 2, "2027-1-3", "2027-01-10", "quoted", "") +
                row(at(4), fifth, formula, 3, "2027-13-40", "", "formula", ""));
  // Four pictures for five rows, in byte order: digits come before letters.
  EXPECT_EQ(testing::folder_entries(folder("2027-01-05")),
            (std::vector<std::string>{fifth, third, first, "index.csv", fourth}));
}

TEST_F(WalkIndexTest, ACodeFoundOnAnEarlierDayOrAnEarlierWalkIsNamedWithItsDate) {
  const std::string a = "https://weixin.qq.com/g/AwYAAHxx-Hb9";
  const std::string b = "https://weixin.qq.com/g/AwYAAB-second";
  // This row stops after eight fields, without the title and forum that row() fills in; it must
  // still be read for its dates.
  const std::string earlier = kMark + kHeader + "2027-01-02 20:00:00,x_2027-1-2.jpg," + a +
                              ",https://tieba.baidu.com/p/7,2027-1-2,2027-01-09,p,\r\n";
  std::filesystem::create_directories(folder("2027-01-02"));
  std::ofstream(folder("2027-01-02") / "index.csv", std::ios::binary) << earlier;
  std::filesystem::create_directories(folder("2027-01-03"));  // an older version's: no index
  std::ofstream(folder("2027-01-03") / ("y_2027-1-3.jpg")) << "a picture";
  fake.http.serve(kList + "0", list_page({"/p/1"}));
  fake.http.serve(thread(1), thread_page("2027-01-04", {"a", "b"}));
  serve_codes("a", {a});
  serve_codes("b", {b});

  collector.ba_content("互粉", 1);
  // The same collector walks again, so what the first walk found counts as found earlier: b has no
  // earlier date in the first round and 2027-01-05 in the second, while a keeps its oldest date,
  // 2027-01-02.
  collector.ba_content("互粉", 1);  // the next forum: the same thread again

  const std::string out = fake.console.out;
  // The earlier find shows in the index only, and the folder without an index brings no warning.
  EXPECT_EQ(out.find("2027-01-02"), std::string::npos) << out;
  EXPECT_EQ(fake.console.err, "");
  // a was posted on 2027-1-2 before: it works until 2027-01-09 at the latest.
  EXPECT_EQ(testing::read_file(index()),
            kMark + kHeader +
                row("2027-01-05 09:30:00", "abcdefghijklmnop_2027-01-04.jpg", a, 1, "2027-01-04",
                    "2027-01-09", "a", "2027-01-02") +
                row("2027-01-05 09:30:01", "qrstuvwxyz012345_2027-01-04.jpg", b, 1, "2027-01-04",
                    "2027-01-11", "b", "") +
                row("2027-01-05 09:30:02", "6789abcdefghijkl_2027-01-04.jpg", a, 1, "2027-01-04",
                    "2027-01-09", "a", "2027-01-02") +
                row("2027-01-05 09:30:03", "mnopqrstuvwxyz01_2027-01-04.jpg", b, 1, "2027-01-04",
                    "2027-01-11", "b", "2027-01-05"));
  // Indexes of earlier days are read but never rewritten.
  EXPECT_EQ(testing::read_file(folder("2027-01-02") / "index.csv"), earlier);
  EXPECT_EQ(testing::folder_entries(folder("2027-01-03")),
            std::vector<std::string>{"y_2027-1-3.jpg"});
}

TEST_F(WalkIndexTest, ARunPassingMidnightKeepsAddingToTheIndexOfItsStartDate) {
  const std::string a = "https://weixin.qq.com/g/AwYAAHxx-Hb9";
  fake.http.serve(kList + "0", list_page({"/p/1"}));
  fake.http.serve(thread(1), thread_page("2027-1-5", {"a", "b"}));
  serve_codes("a", {a});
  serve_codes("b", {a});
  // The clock jumps while picture b is fetched. The seconds count from midnight, so the second row
  // is stamped 00:00:05 of the next day.
  fake.http.on_get = [this](const std::string& url) {
    if (url != picture("b")) return;
    fake.clock.date = {2027, 1, 6};  // midnight passed
    fake.clock.seconds = 5;
  };
  collector.ba_content("互粉", 1);
  EXPECT_EQ(testing::read_file(index()),
            kMark + kHeader +
                row("2027-01-05 09:30:00", "abcdefghijklmnop_2027-1-5.jpg", a, 1, "2027-1-5",
                    "2027-01-12", "a", "") +
                row("2027-01-06 00:00:05", "qrstuvwxyz012345_2027-1-5.jpg", a, 1, "2027-1-5",
                    "2027-01-12", "b", "2027-01-05"));
  // Both the row and the copy stay with the start date; no folder is made for the new day.
  EXPECT_FALSE(std::filesystem::exists(folder("2027-01-06")));
}

TEST_F(WalkIndexTest, AnIndexInTheWaySendsTheRunsRowsToTheNextFileWithOneWarning) {
  const std::string a = "https://weixin.qq.com/g/AwYAAHxx-Hb9";
  fake.http.serve(kList + "0", list_page({"/p/1"}));
  fake.http.serve(thread(1), thread_page("2027-01-04", {"a", "a"}));
  const std::string body = testing::encode_jpeg(testing::qr_picture({a}));
  fake.http.serve(picture("a"), body);
  const std::filesystem::path archive = folder("2027-01-05");
  // A folder of that name cannot be opened for appending, and the file in it would show if the
  // walk had cleared it away.
  std::filesystem::create_directories(archive / "index.csv");  // a folder with a file in it
  std::ofstream(archive / "index.csv" / "keep") << "x";

  collector.ba_content("互粉", 1);

  const std::string first = "abcdefghijklmnop_2027-01-04.jpg";
  const std::string second = "qrstuvwxyz012345_2027-01-04.jpg";
  EXPECT_EQ(fake.console.transcript,
            thread(1) + "\n2027-01-04\n" + picture("a") + "\n" + line(first) + picture("a") + "\n" +
                line(second) + "<pause 2>\n<pause 3>\n" + closing(1, 1, 2, 0, 2, "2027-01-05"));
  EXPECT_EQ(testing::read_file(archive / first), body);
  EXPECT_EQ(testing::read_file(archive / second), body);
  const std::string err = fake.console.err;
  // Only the start and the end of the warning are compared, since the reason between them is the
  // system's own wording.
  EXPECT_EQ(err.rfind("提示：文件 " + shown_path(index()) + " 不能续写（无法打开：", 0), 0u) << err;
  EXPECT_TRUE(
      err.ends_with("），本次运行的二维码索引写入 " + shown_path(archive / "index-2.csv") + "\n"))
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(testing::read_file(archive / "index.csv" / "keep"), "x");
  const std::string rows = testing::read_file(archive / "index-2.csv");
  // The header and two rows: the same picture listed twice is archived under two names and
  // recorded twice. The second walk adds two rows and no new header, which makes 5.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3) << rows;

  collector.ba_content("互粉", 1);  // the run goes on with index-2.csv without a word
  EXPECT_EQ(fake.console.err, err);
  const std::string more = testing::read_file(archive / "index-2.csv");
  EXPECT_EQ(std::count(more.begin(), more.end(), '\n'), 5) << more;
}

// An interrupt that comes once the screening of a picture is done, while
// its copy and row are written, loses neither: it skips the next picture,
// and says so.
TEST_F(WalkIndexTest, AnInterruptWhileACopyIsWrittenKeepsItsCodeAndSkipsTheNextPicture) {
  const std::string a = "https://weixin.qq.com/g/AwYAAHxx-Hb9";
  const std::string b = "https://weixin.qq.com/g/AwYAAB-second";
  fake.http.serve(kList + "0", list_page({"/p/1"}));
  fake.http.serve(thread(1), thread_page("2027-01-04", {"a", "b"}));
  serve_codes("a", {a});
  serve_codes("b", {b});
  testing::InterruptOnceArchived interrupts(folder("2027-01-05"));
  Platform platform = fake.platform;
  // Everything but the interrupt source is the fixture's, so the console and files are still
  // checked through fake. The fixture's collector is not used, as it was built with the other
  // source.
  Platform interrupted{platform.http,    platform.console, platform.clock, platform.sleeper,
                       platform.browser, platform.random,  interrupts,     platform.work_dir};
  tieba_cai(interrupted).ba_content("互粉", 1);
  EXPECT_TRUE(interrupts.fired);

  const std::string first = "abcdefghijklmnop_2027-01-04.jpg";
  // The address of picture b is already shown when the pending interrupt takes effect, so the skip
  // notice names b. The closing figures are two pictures, one skipped, one code.
  EXPECT_EQ(fake.console.transcript, thread(1) + "\n2027-01-04\n" + picture("a") + "\n" +
                                         line(first) + picture("b") + "\n\n已跳过：" +
                                         picture("b") + "\n<pause 2>\n<pause 3>\n" +
                                         closing(1, 1, 2, 1, 1, "2027-01-05"));
  // Nothing else may remain in the folder, neither a half-written copy nor a file for b.
  EXPECT_EQ(testing::folder_entries(folder("2027-01-05")),
            (std::vector<std::string>{first, "index.csv"}));
  const std::string index_text = testing::read_file(index());
  // The commas on both sides tie the file name and the invitation to neighbouring fields of one
  // row.
  EXPECT_NE(index_text.find("," + first + "," + a + ","), std::string::npos) << index_text;
  EXPECT_EQ(index_text.find(b), std::string::npos) << index_text;
}

}  // namespace
}  // namespace tieba
