/*
 * Runs tables of byte strings through the control character check and the two repairs of invalid
 * UTF-8, and checks that a replaced text is valid afterwards.
 */
#include "platform/utf8.h"

#include <string>

#include "gtest/gtest.h"

namespace tieba {
namespace {

TEST(ControlCharacters, C0DelAndC1CountWhetherEncodedOrLone) {
  // The NUL case passes its length, 5, because a string made from the literal alone would end
  // before the NUL. "\xFF\xFE" is false because its lone bytes count as 0xFF and 0xFE, above the
  // C1 range.
  const struct {
    std::string text;
    bool control;
  } cases[] = {
      {"/p/777", false},
      {"", false},
      {"/p/你好~ \x7E", false},
      {"\xC2\xA0 no-break space", false},
      {std::string("/p/7\0", 5), true},
      {"/p/777\x1B]2;owned\x07", true},
      {"tab\there", true},
      {"\x1F", true},
      {"del\x7F", true},
      {"\xC2\x80", true},     // U+0080
      {"\xC2\x9B[2J", true},  // U+009B, the C1 CSI
      {"\xC2\x9F", true},
      {"\x9B[2J", true},  // a lone byte of that value
      {"\xFF\xFE", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_control_character(c.text), c.control) << testing::PrintToString(c.text);
  }
}

TEST(InvalidUtf8, EachBadBytePercentEncodedOrReplacedAndValidTextKept) {
  // Repairs go byte by byte, not sequence by sequence: the cut-off E4 B8 gives two escapes or two
  // U+FFFD.
  const struct {
    std::string text;
    std::string encoded;
    std::string replaced;
  } cases[] = {
      {"/p/中文", "/p/中文", "/p/中文"},
      {"", "", ""},
      {"a\xFF"
       "b",
       "a%FFb", "a\uFFFDb"},
      {"\xE4\xB8", "%E4%B8", "\uFFFD\uFFFD"},               // a sequence cut short
      {"\xC0\xAF", "%C0%AF", "\uFFFD\uFFFD"},               // overlong '/'
      {"\xED\xA0\x80", "%ED%A0%80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xE4\xB8\xAD\xE4", "中%E4", "中\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(percent_encode_non_utf8(c.text), c.encoded);
    EXPECT_EQ(replace_invalid_utf8(c.text), c.replaced);
    EXPECT_TRUE(is_valid_utf8(replace_invalid_utf8(c.text)));
  }
}

}  // namespace
}  // namespace tieba
