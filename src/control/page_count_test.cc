#include "control/page_count.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tieba {
namespace {

TEST(PageCount, ReadsWholeNumbersAsPythonIntDoes) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  constexpr long long kMin = std::numeric_limits<long long>::min();
  const struct {
    const char* text;
    long long value;
  } cases[] = {
      {"2", 2},
      {" 2 ", 2},
      {"\t2\r\n", 2},
      {"\v2\f", 2},
      {"\u30002\u3000", 2},        // ideographic space
      {"\u00a0\u20282\u205f", 2},  // no-break space, line separator, medium space
      {"+5", 5},
      {"-3", -3},
      {"0", 0},
      {"007", 7},
      {"1_000", 1000},
      {"\uff12", 2},         // full-width two
      {"\u0663", 3},         // Arabic-Indic three
      {"\u096a\u0968", 42},  // Devanagari
      {"1\u0662", 12},       // scripts may mix
      {"\U0001D7F9", 3},     // mathematical monospace three
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {"99999999999999999999999", kMax},
      {"-9223372036854775808", kMin},
      {"-99999999999999999999999", kMin},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_page_count(c.text), c.value) << c.text;
  }
}

TEST(PageCount, RefusesWhatIsNotAWholeNumber) {
  const char* cases[] = {"",         " ",    "\u3000", "2.5", "two", "二",  "1e3", "0x10", "_1",
                         "1_",       "1__0", "+",      "-",   "+-1", "- 1", "1 2", "2a",   "\xff",
                         "\xc0\xb2",  // overlong "2"
                         "\u00b2",    // superscript two is not a decimal digit
                         "\u2462"};   // circled three
  for (const char* text : cases) {
    EXPECT_EQ(parse_page_count(text), std::nullopt) << text;
  }
}

// str.isspace() counts the separators U+001C to U+001F as white space; int()
// refuses them: int("\x1c5\x1c") raises ValueError.
TEST(PageCount, RefusesTheSeparatorsThatPythonIsspaceCounts) {
  for (const std::string separator : {"\x1c", "\x1d", "\x1e", "\x1f"}) {
    for (const std::string& text : {separator + "5" + separator, separator + "5", "5" + separator,
                                    "\u0085" + separator + "5"}) {
      EXPECT_EQ(parse_page_count(text), std::nullopt) << ::testing::PrintToString(text);
    }
  }
}

}  // namespace
}  // namespace tieba
