/*
 * Runs tables of texts through the two date parsers and compares what comes out with the date
 * expected, or with nullopt where the text must be refused. Both tables go through one helper that
 * takes the parser as a function pointer. The system clock is not read, so the results do not
 * depend on the day of the run.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace tieba {
namespace {

struct DateCase {
  const char* text;
  std::optional<Date> date;
};

void expect_dates(const std::vector<DateCase>& cases,
                  std::optional<Date> (*parse)(std::string_view)) {
  for (const DateCase& c : cases) {
    const std::optional<Date> date = parse(c.text);
    // Stops the helper at the first mismatch, so that below either both dates are there or neither
    // is. It leaves the helper alone: the calling test goes on with its next line.
    ASSERT_EQ(date.has_value(), c.date.has_value()) << c.text;
    if (date) {
      // Date has no equality operator, so the formatted texts are compared; 2026-1-5 is
      // "2026-01-05" on both sides.
      EXPECT_EQ(format_date(*date), format_date(*c.date)) << c.text;
    }
  }
}

TEST(ParseDate, ThreeNumbersJoinedBySingleHyphensAndNothingElse) {
  // Month 13 and day 40 are accepted because the parser checks form, not the calendar. The last
  // entry has a year too large for an int.
  const std::vector<DateCase> cases = {
      {"2026-12-18", Date{2026, 12, 18}},
      {"2026-1-5", Date{2026, 1, 5}},
      {"2026-13-40", Date{2026, 13, 40}},
      {"2026-12", std::nullopt},
      {"2026--5-3", std::nullopt},
      {"+2026-1-1", std::nullopt},
      {"2026-1-1x", std::nullopt},
      {"2026-1-1-", std::nullopt},
      {"", std::nullopt},
      {"99999999999-1-1", std::nullopt},
  };
  expect_dates(cases, parse_date);
}

// As this program writes dates into a file, and as a spreadsheet on a
// Chinese Windows saves them back.
TEST(ParseWrittenDate, HyphensOrSlashesWithATimeOfDayOrWithout) {
  // The refused times sit just outside the limits: hour 24, minute 60, second 60, and an hour of
  // three digits.
  const std::vector<DateCase> cases = {
      {"2026-12-18", Date{2026, 12, 18}},
      {"2026-1-5", Date{2026, 1, 5}},
      {"2026/12/17", Date{2026, 12, 17}},
      {"2026/1/5", Date{2026, 1, 5}},
      {"2026/12/18 9:30", Date{2026, 12, 18}},
      {"2026/12/18 09:30:05", Date{2026, 12, 18}},
      {"2026-12-18 09:30:00", Date{2026, 12, 18}},
      {"2026-12-18 0:00", Date{2026, 12, 18}},
      {"2026-12-18 23:59:59", Date{2026, 12, 18}},
      {"2026/13/40", Date{2026, 13, 40}},  // the calendar is the caller's
      {"2026/12-18", std::nullopt},
      {"2026-12/18", std::nullopt},
      {"2026//12/18", std::nullopt},
      {"2026/12/18/", std::nullopt},
      {"2026/12/18 ", std::nullopt},
      {"2026/12/18  9:30", std::nullopt},
      {"2026/12/18 9", std::nullopt},
      {"2026/12/18 9:", std::nullopt},
      {"2026/12/18 24:00", std::nullopt},
      {"2026/12/18 9:60", std::nullopt},
      {"2026/12/18 9:30:60", std::nullopt},
      {"2026/12/18 9:30:00:00", std::nullopt},
      {"2026/12/18 009:30", std::nullopt},
      {"2026/12/18 9:30 PM", std::nullopt},
      {"2026/12/18T9:30", std::nullopt},
      {"12/18/2026x", std::nullopt},
      {"2026/12", std::nullopt},
      {"", std::nullopt},
  };
  expect_dates(cases, parse_written_date);
  // parse_date has to stay the stricter of the two: it refuses slashes and a time of day, which
  // parse_written_date takes.
  EXPECT_EQ(parse_date("2026/12/17"), std::nullopt);  // a thread page writes hyphens
  EXPECT_EQ(parse_date("2026-12-17 9:30"), std::nullopt);
}

}  // namespace
}  // namespace tieba
