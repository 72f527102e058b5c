#include "platform/utf8.h"

#include <string>

#include "gtest/gtest.h"

namespace tieba {
namespace {

TEST(ControlCharacters, C0DelAndC1CountWhetherEncodedOrLone) {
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

}  // namespace
}  // namespace tieba
