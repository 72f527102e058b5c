/*
 * Checks the three ways outside text enters the page: as escaped text, as a link and as a segment
 * of an address. Each test lists inputs with the exact result, hostile markup and broken UTF-8
 * among them.
 */
#include "record/html.h"

#include <gtest/gtest.h>

namespace tieba {
namespace {

TEST(HtmlEscaped, MarkupAndBrokenTextStandAsText) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  // Text that already looks escaped is escaped again, because the input is taken as plain text.
  // The explicit length of 9 carries the string past its NUL, and each byte of a broken sequence
  // gets its own U+FFFD.
  for (const Case& c : std::vector<Case>{
           {"\"><script>alert(1)</script>", "&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
           {"<img src=x onerror='a()'>", "&lt;img src=x onerror=&#39;a()&#39;&gt;"},
           {"a&amp;b", "a&amp;amp;b"},
           {"扫码进群 🙂", "扫码进群 🙂"},
           {"tab\tline\r\nend", "tab\tline\r\nend"},
           {std::string("nul\0bel\a\x7f", 9), "nul\uFFFDbel\uFFFD\uFFFD"},
           {"\xC2\x9B", "\uFFFD"},                  // C1 control
           {"\xE6\x89", "\uFFFD\uFFFD"},            // cut short
           {"\xC0\xBC", "\uFFFD\uFFFD"},            // an overlong '<'
           {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
       }) {
    EXPECT_EQ(html_escaped(c.text), c.escaped) << c.text;
  }
}

TEST(IsLinkAddress, OnlyHttpAndHttpsWithSomethingAfter) {
  for (const char* yes : {"https://tieba.baidu.com/p/1", "http://x", "HTTPS://X/", "hTtP://x"}) {
    EXPECT_TRUE(is_link_address(yes)) << yes;
  }
  // The last two addresses hold a right-to-left override and a zero-width space, which only the
  // check beyond ASCII can catch.
  for (const char* no : {"javascript:alert(1)", "https://", "ftp://x", "//tieba.baidu.com/p/1",
                         " https://x", "file:///etc/passwd", "data:text/html,x", "https://x\ny",
                         "https:x", "https://x/e\u202Egpj.exe", "https://x/\u200B", ""}) {
    EXPECT_FALSE(is_link_address(no)) << no;
  }
}

TEST(AddressSegment, EveryByteButUnreservedOnesIsEncoded) {
  EXPECT_EQ(address_segment("k3v9x0a1m2b7c4d8_2026-12-17.jpg"), "k3v9x0a1m2b7c4d8_2026-12-17.jpg");
  EXPECT_EQ(address_segment("a b/c?d#e%f:g\"h'i<j"), "a%20b%2Fc%3Fd%23e%25f%3Ag%22h%27i%3Cj");
  EXPECT_EQ(address_segment("图"), "%E5%9B%BE");
}

}  // namespace
}  // namespace tieba
