/*
 * Feeds hand-made index rows to the page_model overload that takes whole rows, which folds them
 * into a history, counts the texts and then makes the cards, and compares the model with values
 * worked out by hand. The day is a parameter and the picture check a callback, so the cases need
 * neither the clock nor an archive folder. Rows are braced by position in the order of Sighting's
 * fields, and trailing fields left out stay empty. A new field in the middle of that struct would
 * therefore shift the values here.
 */
#include "record/page_model.h"

#include <gtest/gtest.h>

#include <set>

namespace tieba {
namespace {

const std::string kCode = "https://weixin.qq.com/g/AwYAAHxx-Hb9";
const std::string kOther = "https://weixin.qq.com/g/AwYAAPq3-x";
// Must be an address that is_link_address accepts, or gather would leave it out of the threads
// that the title test expects.
const std::string kThread = "https://tieba.baidu.com/p/1";

// Says yes to any name, so only page_model's own name check and its removal of repeats decide
// which pictures a card lists.
bool every_picture(const std::string&, const std::string&) { return true; }

// Dereferences the parsed result unchecked, so the text must name a real day.
Date day(const char* text) { return *parse_date(text); }

// The seventh day after the post still counts: a post of 2026-12-11 works through 2026-12-18 with
// 0 days left, and one of 2026-12-10 ended on the 17th.
TEST(PageModel, ACodeIsValidUntilSevenDaysAfterItsPost) {
  struct Case {
    const char* posted;
    const char* found;  // the day folder of its row
    const char* today;
    int days_left;  // -1: left out as expired
  };
  // In the last two cases the post date is later than the folder's day, so the folder's day is
  // counted instead: 2026-12-18 gives 7 days left, and 2026-12-10 ends on the 17th, a day before
  // today.
  for (const Case& c : std::vector<Case>{
           {"2026-12-18", "2026-12-18", "2026-12-18", 7},
           {"2026-12-11", "2026-12-18", "2026-12-18", 0},
           {"2026-12-10", "2026-12-18", "2026-12-18", -1},
           {"2026-12-28", "2026-12-28", "2027-01-04", 0},  // across the year
           {"2024-2-22", "2024-02-22", "2024-02-29", 0},   // a leap day
           {"2026/12/17", "2026-12-18", "2026-12-18", 6},  // as a spreadsheet saves it
           {"2026/12/11 9:30", "2026-12-18", "2026-12-18", 0},
           {"2026/12/10 23:59:59", "2026-12-18", "2026-12-18", -1},
           {"2026-12-20", "2026-12-18", "2026-12-18", 7},  // posted "later": the folder's day
           {"2026-12-20", "2026-12-10", "2026-12-18", -1}}) {
    SCOPED_TRACE(std::string(c.posted) + " in " + c.found + " on " + c.today);
    const PageModel model =
        page_model({{c.found, kCode, kThread, c.posted, "a.jpg"}}, day(c.today), every_picture);
    if (c.days_left < 0) {
      EXPECT_TRUE(model.cards.empty());
      EXPECT_EQ(model.expired, 1);
      // There is no card to look at, and the checks below index cards[0].
      continue;
    }
    ASSERT_EQ(model.cards.size(), 1u);
    EXPECT_EQ(model.expired, 0);
    EXPECT_EQ(model.cards[0].days_left, c.days_left);
    // No row here has a card date, so days_left is counted to expiry, and today plus days_left
    // must give that same day back.
    EXPECT_EQ(format_date(days_after(day(c.today), c.days_left)), model.cards[0].expiry);
  }
}

// Spammers post one code again and again: the first post decides.
TEST(PageModel, TheEarliestPostDateOfAnyDayDecides) {
  // The earliest post date stands in the middle row, so neither the first nor the last row read
  // may decide. kOther has two rows without a usable date but is one undated text, since texts are
  // counted and not rows.
  const std::vector<Sighting> rows{{"2026-12-16", kCode, kThread, "2026-12-16", "a.jpg"},
                                   {"2026-12-17", kCode, kThread, "2026-12-10", "b.jpg"},
                                   {"2026-12-18", kCode, kThread, "2026-12-18", "c.jpg"},
                                   {"2026-12-18", kOther, kThread, "昨天", "d.jpg"},
                                   {"2026-12-18", kOther, kThread, "2026-13-40", "e.jpg"}};
  // The earliest post, 2026-12-10, plus seven days is the 17th, so this is the code's last day.
  // Rows from the folder of the 18th are still read, as nothing filters them by today.
  const PageModel on_17th = page_model(rows, day("2026-12-17"), every_picture);
  ASSERT_EQ(on_17th.cards.size(), 1u);
  EXPECT_EQ(on_17th.cards[0].first_post, "2026-12-10");
  EXPECT_EQ(on_17th.cards[0].expiry, "2026-12-17");
  EXPECT_EQ(on_17th.undated, 1);  // no row of kOther names a day
  const PageModel on_18th = page_model(rows, day("2026-12-18"), every_picture);
  EXPECT_TRUE(on_18th.cards.empty());
  EXPECT_EQ(on_18th.expired, 1);
  EXPECT_EQ(on_18th.undated, 1);
}

TEST(PageModel, OneCardPerTextWithEveryThreadAndDayOnce) {
  const std::vector<Sighting> rows{
      {"2026-12-17", kCode, "https://tieba.baidu.com/p/2", "2026-12-17", "a.jpg"},
      {"2026-12-17", kCode, "https://tieba.baidu.com/p/3", "2026-12-17", "a.jpg"},
      {"2026-12-16", kCode, "https://tieba.baidu.com/p/2", "2026-12-16", "b.jpg"},
      {"2026-12-18", kCode, "javascript:alert(1)", "2026-12-18", "c.jpg"},
      {"2026-12-18", kCode, "HTTP://tieba.baidu.com/p/4", "2026-12-18", "d.jpg"},
      {"2026-12-18", kCode, "ftp://tieba.baidu.com/p/5", "2026-12-18", "e.jpg"},
      {"2026-12-18", kCode, "", "2026-12-18", "f.jpg"},
      {"2026-12-18", kCode + " ", kThread, "2026-12-18", "g.jpg"}};
  const PageModel model = page_model(rows, day("2026-12-18"), every_picture);
  // The text with the space was first posted on the 18th and the plain one on the 16th, so the
  // former is cards[0] and the latter cards[1].
  ASSERT_EQ(model.cards.size(), 2u);  // a text that differs by a space is another code
  const CodeCard& card = model.cards[1];
  EXPECT_EQ(model.cards[0].text, kCode + " ");
  EXPECT_EQ(card.text, kCode);
  EXPECT_EQ(card.first_post, "2026-12-16");
  // Rows whose thread is no web address still count as sightings and still give their pictures;
  // only the thread is dropped.
  EXPECT_EQ(card.sightings, 7);
  // Days come out sorted although the rows begin with the 17th, while threads and pictures below
  // keep row order.
  EXPECT_EQ(card.days, (std::vector<std::string>{"2026-12-16", "2026-12-17", "2026-12-18"}));
  EXPECT_EQ(card.threads,
            (std::vector<std::string>{"https://tieba.baidu.com/p/2", "https://tieba.baidu.com/p/3",
                                      "HTTP://tieba.baidu.com/p/4"}));
  EXPECT_EQ(card.pictures,
            (std::vector<std::string>{"2026-12-17/a.jpg", "2026-12-16/b.jpg", "2026-12-18/c.jpg",
                                      "2026-12-18/d.jpg", "2026-12-18/e.jpg", "2026-12-18/f.jpg"}));
}

// A file with the eight earlier columns gives rows without a title.
TEST(PageModel, EachThreadHasTheTitleOfItsFirstRow) {
  const std::vector<Sighting> rows{
      {"2026-12-16", kCode, kThread, "2026-12-16", "a.jpg", "互粉群"},
      {"2026-12-17", kCode, "https://tieba.baidu.com/p/2", "2026-12-17", "b.jpg", "福利 二群"},
      {"2026-12-17", kCode, "javascript:alert(1)", "2026-12-17", "c.jpg", "不是帖子"},
      {"2026-12-18", kCode, kThread, "2026-12-18", "d.jpg", "改过的标题"},
      {"2026-12-18", kCode, "https://tieba.baidu.com/p/3", "2026-12-18", "e.jpg"}};
  const PageModel model = page_model(rows, day("2026-12-18"), every_picture);
  ASSERT_EQ(model.cards.size(), 1u);
  EXPECT_EQ(model.cards[0].threads,
            (std::vector<std::string>{kThread, "https://tieba.baidu.com/p/2",
                                      "https://tieba.baidu.com/p/3"}));
  // Titles run parallel to threads. The script address takes its title away with it, the later
  // title of kThread is ignored, and a row without a title adds an empty string so that the
  // indexes still match.
  EXPECT_EQ(model.cards[0].thread_titles, (std::vector<std::string>{"互粉群", "福利 二群", ""}));
}

TEST(PageModel, OnlyPicturesThatStillExistAndNameAFileOfTheDayAreShown) {
  std::vector<Sighting> rows;
  for (const char* file : {"kept.jpg", "deleted.jpg", "kept.jpg", "../index.csv", "a/b.jpg",
                           "a\\b.jpg", "c:x.jpg", "", ".", ".."}) {
    rows.push_back({"2026-12-18", kCode, kThread, "2026-12-18", file});
  }
  // A multiset, so that asking twice about one file would show.
  std::multiset<std::string> asked;
  const PageModel model =
      page_model(rows, day("2026-12-18"), [&](const std::string& day, const std::string& file) {
        asked.insert(day + "/" + file);
        return file != "deleted.jpg";
      });
  ASSERT_EQ(model.cards.size(), 1u);
  EXPECT_EQ(model.cards[0].pictures, std::vector<std::string>{"2026-12-18/kept.jpg"});
  // The second kept.jpg is already on the card and is not asked about again, and names that are
  // not plain file names never reach the callback.
  EXPECT_EQ(asked, (std::multiset<std::string>{"2026-12-18/kept.jpg", "2026-12-18/deleted.jpg"}));
}

TEST(PageModel, CardsComeNewestPostFirstThenLatestSeenThenByText) {
  // Posts of the 17th lead, y before z by text as both were last seen that day. Then comes b of
  // the 16th. Of the two posted on the 15th, a was last seen on the 17th and c on the 15th, so a
  // goes first.
  const std::vector<Sighting> rows{{"2026-12-15", "c", kThread, "2026-12-15", "1.jpg"},
                                   {"2026-12-17", "a", kThread, "2026-12-15", "2.jpg"},
                                   {"2026-12-16", "b", kThread, "2026-12-16", "3.jpg"},
                                   {"2026-12-17", "z", kThread, "2026-12-17", "4.jpg"},
                                   {"2026-12-17", "y", kThread, "2026-12-17", "5.jpg"}};
  std::vector<std::string> order;
  // The loop binds to a member of the returned model, which keeps that temporary alive until the
  // loop ends.
  for (const CodeCard& card : page_model(rows, day("2026-12-18"), every_picture).cards) {
    order.push_back(card.text);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"y", "z", "b", "a", "c"}));
}

TEST(PageModel, TheNewestCardsAreShownAndTheOthersCounted) {
  std::vector<Sighting> rows;
  for (int n = 0; n < 30; ++n) {
    // n % 6 spreads the 30 texts over the 13th to the 18th, five a day. Even the oldest works
    // until the 20th, so all 30 are valid.
    const std::string posted = format_date(days_before(day("2026-12-18"), n % 6));
    rows.push_back({posted, "code " + std::to_string(100 + n), kThread, posted, "a.jpg"});
  }
  rows.push_back({"2026-12-01", "expired", kThread, "2026-12-01", "a.jpg"});
  for (const std::size_t limit :
       {std::size_t{0}, std::size_t{4}, std::size_t{30}, std::size_t{99}}) {
    SCOPED_TRACE(limit);
    const PageModel all = page_model(rows, day("2026-12-18"), every_picture, 99);
    const PageModel some = page_model(rows, day("2026-12-18"), every_picture, limit);
    ASSERT_EQ(some.cards.size(), std::min<std::size_t>(limit, 30));
    // The expired text is never part of more, so at limit 4 it is 26, and at 99, above the number
    // of texts, it is 0.
    EXPECT_EQ(some.more, static_cast<int>(30 - some.cards.size()));
    EXPECT_EQ(some.expired, 1);
    for (std::size_t i = 0; i < some.cards.size(); ++i) {
      // A shorter page must be the start of the longer one. This holds because texts are unique
      // and break every tie, so a partial sort has just one possible result.
      EXPECT_EQ(some.cards[i].text, all.cards[i].text);
    }
  }
  // Newest first: the 5 posted on the 18th come before any other.
  const PageModel five = page_model(rows, day("2026-12-18"), every_picture, 5);
  for (const CodeCard& card : five.cards) EXPECT_EQ(card.first_post, "2026-12-18") << card.text;
}

// What a card prints decides where it says less than the post date: a code
// whose card says a day before today is left out, and counted apart from
// those that 最晚失效 leaves out.
TEST(PageModel, ACardsDateLeavesOutTheCodesItSaysHaveExpired) {
  struct Case {
    const char* posted;
    const char* card;
    int days_left;            // -1: left out
    const char* card_expiry;  // as the card keeps it
    int expired, expired_by_card;
  };
  // With a post on the 17th, expiry is the 24th. A card date of the 24th is kept, one of the 25th
  // is dropped, and one that names no day is ignored. In the last case the post date has already
  // ruled the text out, so it counts in expired and not in expired_by_card.
  for (const Case& c : std::vector<Case>{
           {"2026-12-17", "", 6, "", 0, 0},
           {"2026-12-17", "2026-12-20", 2, "2026-12-20", 0, 0},
           {"2026-12-17", "2026-12-18", 0, "2026-12-18", 0, 0},
           {"2026-12-17", "2026-12-17", -1, "", 0, 1},
           {"2026-12-17", "2026-09-04", -1, "", 0, 1},           // an old card posted again
           {"2026-12-17", "2026/12/20", 2, "2026-12-20", 0, 0},  // as a spreadsheet saves it
           {"2026-12-17", "2026-12-24", 6, "2026-12-24", 0, 0},
           {"2026-12-17", "2026-12-25", 6, "", 0, 0},  // no later than 最晚失效
           {"2026-12-17", "2026-12-40", 6, "", 0, 0},
           {"2026-12-10", "2026-12-12", -1, "", 1, 0}}) {
    SCOPED_TRACE(std::string(c.posted) + ", card " + c.card);
    const PageModel model =
        page_model({{"2026-12-18", kCode, kThread, c.posted, "a.jpg", "", "", c.card}},
                   day("2026-12-18"), every_picture);
    EXPECT_EQ(model.expired, c.expired);
    EXPECT_EQ(model.expired_by_card, c.expired_by_card);
    if (c.days_left < 0) {
      EXPECT_TRUE(model.cards.empty());
      continue;
    }
    ASSERT_EQ(model.cards.size(), 1u);
    EXPECT_EQ(model.cards[0].days_left, c.days_left);
    EXPECT_EQ(model.cards[0].card_expiry, c.card_expiry);
    // Each surviving case was posted on the 17th, and an earlier card date shortens days_left but
    // leaves expiry as it is.
    EXPECT_EQ(model.cards[0].expiry, "2026-12-24");
  }
}

// A text found on several cards: the earliest date any of them gives, the
// name of the newest row that has one, every forum once.
TEST(PageModel, ATextOfSeveralRowsTakesTheEarliestCardDateAndTheNewestName) {
  // The earliest card date, the 20th, is in the third row, and the newest name is in the second,
  // since later rows with an empty name do not replace it.
  const std::vector<Sighting> rows{
      {"2026-12-16", kCode, kThread, "2026-12-16", "a.jpg", "", "旧的群名", "2026-12-22", "互粉"},
      {"2026-12-17", kCode, kThread, "2026-12-17", "b.jpg", "", "新的群名", "2026-12-23", "交友"},
      {"2026-12-17", kCode, kThread, "2026-12-17", "c.jpg", "", "", "2026-12-20", "互粉"},
      {"2026-12-18", kCode, kThread, "2026-12-18", "d.jpg", "", "", "", ""},
      // One of kOther's cards says it expired yesterday: none of it is shown.
      {"2026-12-18", kOther, kThread, "2026-12-18", "e.jpg", "", "群", "2026-12-25", ""},
      {"2026-12-18", kOther, kThread, "2026-12-18", "f.jpg", "", "群", "2026-12-17", ""}};
  // The limit of 1 matters: kOther has the newer post, so if it were still valid it would take the
  // only place and kCode would be counted in more.
  const PageModel model = page_model(rows, day("2026-12-18"), every_picture, 1);
  ASSERT_EQ(model.cards.size(), 1u);
  EXPECT_EQ(model.more, 0) << "a code its card says expired is not valid";
  EXPECT_EQ(model.expired_by_card, 1);
  const CodeCard& card = model.cards[0];
  EXPECT_EQ(card.text, kCode);
  EXPECT_EQ(card.card_expiry, "2026-12-20");
  // Counted to the card date, the 20th, and not to the 23rd, which the first post of the 16th
  // would allow.
  EXPECT_EQ(card.days_left, 2);
  EXPECT_EQ(card.group_name, "新的群名");
  EXPECT_EQ(card.forums, (std::vector<std::string>{"互粉", "交友"}));
}

}  // namespace
}  // namespace tieba
