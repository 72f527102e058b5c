// The card reading over the generated group cards: no date read wrong, most
// names and dates read, per kind, and apart for the seeds and the kind that
// the reading was not tuned on. Each card's line names what was read:
// tools/windows/test-wine.sh checks that tieba_tests.exe under Wine prints
// the same lines as the Linux build.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/utf8.h"
#include "screen/card_lines.h"
#include "screen/card_reading.h"
#include "screen/second_scan.h"
#include "testing/fakes.h"
#include "testing/pictures/cards.h"
#include "testing/pictures/pictures.h"

namespace tieba {
namespace {

// Twice the tuning seeds, so the lower half of the range is what the reading was tuned on and the
// upper half is unseen by it. The test below splits its tallies at that boundary.
constexpr unsigned card_seeds = 2 * testing::card_tuning_seeds;

// Names as the cards print them and as the reader gives them, compared
// without blanks, full- and half-width forms alike.
std::u32string compared(const std::string& name) {
  // A name that does not decode as UTF-8 comes out empty here, which puts it at the full distance
  // from a printed one instead of stopping the test.
  std::u32string out;
  for (char32_t c : decode_utf8(folded_line(name)).value_or(std::vector<char32_t>{})) {
    if (c != U' ') out += c;
  }
  return out;
}

// Levenshtein distance, keeping a single row of the table: after round i, row[j] is the distance
// between the first i characters of a and the first j of b. For "ab" against "b" the row goes {0,
// 1}, {1, 1}, {2, 1}, and the answer is 1.
std::size_t edit_distance(const std::u32string& a, const std::u32string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // At this point row[j] still holds the previous round's value (a character dropped from a),
      // row[j - 1] already holds this round's (one added), and diagonal is the previous round's
      // row[j - 1] (one replaced, or kept at no cost). That value is overwritten by now, hence the
      // copy in above.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

struct Tally {
  int codes = 0;
  int names = 0, names_exact = 0, names_close = 0, names_bad = 0, names_given = 0;
  int dates = 0, dates_exact = 0, dates_wrong = 0, dates_missed = 0;
  double name_distance = 0;  // summed over the names given where one is printed

  void add(const testing::CardTruth& truth, const CardText& read) {
    ++codes;
    if (truth.group_name.empty()) {
      // A name given where none is printed counts as bad, but enters neither names_given nor the
      // mean distance.
      names_bad += !read.group_name.empty();
    } else {
      ++names;
      if (!read.group_name.empty()) {
        ++names_given;
        const std::u32string want = compared(truth.group_name), got = compared(read.group_name);
        // The distance is a share of the printed name's length, at least 1 to keep the divisor
        // from zero. With ten characters printed, one wrong gives 0.1 (close), two give 0.2
        // (neither close nor bad), four give 0.4 (bad). A much longer reading can exceed 1.
        const double distance =
            double(edit_distance(want, got)) / std::max<std::size_t>(1, want.size());
        name_distance += distance;
        names_exact += distance == 0;
        names_close += distance <= 0.1;
        names_bad += distance >= 1.0 / 3;
      }
    }
    if (!truth.valid_until.empty()) ++dates;
    if (read.valid_until.empty()) {
      dates_missed += !truth.valid_until.empty();
    } else if (read.valid_until == truth.valid_until) {
      ++dates_exact;
    } else {
      // This takes in a date read where none is printed, so exact, wrong and missed together can
      // come to more than dates.
      ++dates_wrong;
    }
  }
  void add(const Tally& other) {
    codes += other.codes;
    names += other.names, names_exact += other.names_exact, names_close += other.names_close;
    names_bad += other.names_bad, names_given += other.names_given;
    dates += other.dates, dates_exact += other.dates_exact, dates_wrong += other.dates_wrong;
    dates_missed += other.dates_missed, name_distance += other.name_distance;
  }
  void print(const std::string& what) const {
    std::printf(
        "%-24s codes %3d | names %3d: given %3d, exact %3d, within 1/10 %3d, bad %2d, mean "
        "distance %.3f | dates %3d: exact %3d, wrong %d, missed %3d\n",
        what.c_str(), codes, names, names_given, names_exact, names_close, names_bad,
        names_given ? name_distance / names_given : 0.0, dates, dates_exact, dates_wrong,
        dates_missed);
  }
};

struct Reading {
  testing::CardPicture card;
  std::vector<ReadCode> found;
  std::vector<CardText> texts;  // one per code found
};

Reading read_card(unsigned seed, CardReader& reader) {
  Reading reading{testing::card_picture(seed), {}, {}};
  testing::FakeInterrupts interrupts;
  const GreyImage raster = decode_grey(reading.card.body);
  reading.found = invitation_codes_in(raster, interrupts);
  reading.texts =
      reader.read(raster, reading.found, *parse_date(reading.card.post_date), interrupts);
  return reading;
}

std::vector<Reading> read_cards() {
  std::vector<Reading> readings(card_seeds);
  std::atomic<unsigned> next{0};
  // hardware_concurrency() may return 0 where the count is unknown, hence the lower bound. The
  // upper one also limits how many readers, each with its own models, are in memory at once.
  std::vector<std::thread> workers(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  for (std::thread& worker : workers) {
    worker = std::thread([&] {
      // Each worker has a reader of its own, since read() creates the recognisers on first use
      // without a lock. Keeping it across seeds loads the models once per worker.
      CardReader reader;
      // The atomic counter hands each seed to one worker, which writes only that seed's slot. The
      // vector has its full size beforehand, so the slots never move and need no lock.
      for (unsigned seed; (seed = next++) < card_seeds;) readings[seed] = read_card(seed, reader);
    });
  }
  for (std::thread& worker : workers) worker.join();
  return readings;
}

TEST(CardReadingRecallTest, NoDateIsReadWrongAndMostNamesAndDatesAreRead) {
  const std::vector<std::string> held_out_kinds = testing::held_out_card_kinds();
  std::map<std::string, Tally> by_kind;
  Tally tuning, held_out_seeds, held_out_kind, all;
  const std::vector<Reading> readings = read_cards();
  for (unsigned seed = 0; seed < card_seeds; ++seed) {
    const Reading& r = readings[seed];
    const bool kind_held_out = std::find(held_out_kinds.begin(), held_out_kinds.end(),
                                         r.card.kind) != held_out_kinds.end();
    // The kind is looked at before the seed: a held-out kind counts as such even under a tuning
    // seed, so the tuning tally holds nothing of it.
    Tally& group = kind_held_out                       ? held_out_kind
                   : seed < testing::card_tuning_seeds ? tuning
                                                       : held_out_seeds;
    for (const testing::CardTruth& truth : r.card.codes) {
      // Printed and found codes are paired by their decoded text, as their orders may differ. A
      // code not found gets an empty CardText, and its printed name and date count against the
      // floors below.
      const auto at = std::find_if(r.found.begin(), r.found.end(), [&](const ReadCode& code) {
        return code.text == truth.invitation;
      });
      const CardText read = at == r.found.end() ? CardText{} : r.texts[at - r.found.begin()];
      std::printf("card reading: %03u %s: %s, %s: %s, %s\n", seed, r.card.kind.c_str(),
                  at == r.found.end() ? "code missed" : "code found",
                  read.group_name.empty() ? "no name" : read.group_name.c_str(),
                  read.valid_until.empty() ? "no date" : read.valid_until.c_str(),
                  truth.group_name.c_str());
      Tally one;
      one.add(truth, read);
      by_kind[r.card.kind].add(one);
      group.add(one);
      all.add(one);
      EXPECT_TRUE(read.valid_until.empty() || read.valid_until == truth.valid_until)
          << "seed " << seed << ": " << read.valid_until << " for " << truth.validity_line;
      EXPECT_TRUE(read.group_name.empty() || !truth.group_name.empty())
          << "seed " << seed << ": " << read.group_name << " where no name is printed";
    }
  }
  for (const auto& [kind, tally] : by_kind) tally.print(kind);
  tuning.print("tuning seeds");
  held_out_seeds.print("held-out seeds");
  held_out_kind.print("held-out kinds");
  all.print("all");
  EXPECT_EQ(all.dates_wrong, 0);
  // Floors below what the reading gave when it was written (thumbnails, whose
  // text is too small to read, count as missed).
  EXPECT_GE(all.names_given * 100, all.names * 65);
  // Whole-number ratios: at most one bad name for every 13 given, so 130 given names allow 10 bad
  // ones.
  EXPECT_LE(all.names_bad * 13, all.names_given);
  EXPECT_GE(all.names_exact * 2, all.names_given);
  // Measured against the dates printed, not those given, so codes that were not found lower it
  // too.
  EXPECT_GE(all.dates_exact * 100, all.dates * 75);
}

// Codes with nothing printed around them, alone, side by side on a noisy
// ground, one above the other (each band reaches over the other code), laid
// on a transparent ground: no name and no date for any of them.
TEST(CardReadingRecallTest, BareCodesGiveNoNameAndNoDate) {
  const std::vector<std::string> links{"https://weixin.qq.com/g/AwYAAHxx-Hb9",
                                       "https://weixin.qq.com/g/AwYAAB-second",
                                       "https://weixin.qq.com/g/AwYAAC-third0"};
  testing::Picture stacked = testing::blank_picture(600, 1300);
  testing::draw_qr_code(stacked, links[0], 300, 330, 9);
  testing::draw_qr_code(stacked, links[1], 300, 970, 9);
  testing::Picture grid = testing::blank_picture(1000, 1000, 230);
  for (int i = 0; i < 3; ++i)
    testing::draw_qr_code(grid, links[i], 250 + 500 * (i % 2), 250 + 500 * (i / 2), 6);
  const struct {
    const char* what;
    std::string body;
    std::size_t codes;
  } cases[] = {
      {"one code", testing::encode_jpeg(testing::qr_picture({links[0]})), 1},
      {"two side by side", testing::encode_jpeg(testing::qr_picture({links[0], links[1]})), 2},
      {"three side by side", testing::encode_png(testing::qr_picture(links, 1200, 500), false), 3},
      {"one above the other", testing::encode_jpeg(stacked), 2},
      {"three in a grid", testing::encode_png(grid, false), 3},
      {"transparent", testing::encode_png(testing::transparent_qr_picture(links[0]), true), 1},
  };
  CardReader reader;
  testing::FakeInterrupts interrupts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GreyImage raster = decode_grey(c.body);
    const std::vector<ReadCode> codes = invitation_codes_in(raster, interrupts);
    // Without this check a picture whose codes were not found would pass, as the loop below would
    // have no texts to look at.
    ASSERT_EQ(codes.size(), c.codes);
    for (const CardText& text : reader.read(raster, codes, {2027, 1, 4}, interrupts)) {
      EXPECT_EQ(text.group_name, "");
      EXPECT_EQ(text.valid_until, "");
    }
  }
}

}  // namespace
}  // namespace tieba
