/*
 * Checks which texts parse as versions and how the parsed versions are ordered, mostly with cases
 * where comparing plain text would give another answer, such as 1.10 against 1.9.
 */
#include "control/version.h"

#include <gtest/gtest.h>

namespace tieba {
namespace {

// A failed parse is reported but yields version 0, so the calling test can go on.
Version v(std::string_view text) {
  std::optional<Version> parsed = Version::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(*Version::parse("0"));
}

TEST(VersionTest, ReadsDigitGroupsWithBlanksAround) {
  for (std::string_view text : {"1", "1.0", "10.2.3", " 1.0", "1.0\t", " \t2 \t", "007.0010",
                                "123456789012345678901234567890"}) {
    EXPECT_TRUE(Version::parse(text)) << '"' << text << '"';
  }
}

TEST(VersionTest, RejectsAnythingElse) {
  // Only spaces and tabs are trimmed, so "1.0\r" is refused here; read_notice accepts such a line
  // because split_lines has already dropped the "\r".
  for (std::string_view text :
       {"", " ", "1.", ".1", "1..0", "v1.1", "1.0a", "1 .0", "1,0", "+1", "-1", "1.0\r", "1.0\n",
        "\xEF\xBB\xBF"
        "1.0",
        "<html>", "\xef\xbc\x91.0" /* fullwidth 1 */}) {
    EXPECT_FALSE(Version::parse(text)) << '"' << text << '"';
  }
}

TEST(VersionTest, ComparesGroupsAsNumbersWithMissingGroupsZero) {
  EXPECT_EQ(v("1"), v("1.0"));
  EXPECT_EQ(v("1.0.0"), v("1"));
  EXPECT_EQ(v("01.00"), v("1.0"));
  for (std::string_view newer : {"1.0.1", "1.1", "2", "10", "1.10", "1.0.0.1"}) {
    EXPECT_GT(v(newer), v("1.0")) << newer;
    EXPECT_LT(v("1.0"), v(newer)) << newer;
  }
  EXPECT_LT(v("0.9"), v("1.0"));
  EXPECT_LT(v("0.99"), v("1"));
  EXPECT_GT(v("1.10"), v("1.9"));
  // These numbers exceed 64 bits. The first pair has equal length and differs in the last digit;
  // the second is decided by length alone.
  EXPECT_GT(v("100000000000000000000001"), v("100000000000000000000000"));
  EXPECT_GT(v("100000000000000000000000"), v("99999999999999999999999"));
}

}  // namespace
}  // namespace tieba
