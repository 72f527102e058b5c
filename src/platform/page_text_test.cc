#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/http.h"

namespace tieba {
namespace {

std::string text_of(const std::string& charset, const std::string& body) {
  return page_text({.body = body, .charset = charset});
}

TEST(PageTextTest, ConvertsTheDeclaredCharset) {
  struct Case {
    std::string charset, body, text;
  } cases[] = {
      {"gbk", "\xc4\xe3\xba\xc3 tieba", "你好 tieba"},
      {"gb2312", "\xb0\xc9", "吧"},
      {"iso-8859-1", "caf\xe9", "café"},
      {"big5", "\xa4\xa4\xa4\xe5", "中文"},
      {"shift_jis", "\x93\xfa\x96\x7b", "日本"},
      {"utf-8", "\xe5\x90\xa7\xff", "\xe5\x90\xa7\xff"},  // passed through, even when not UTF-8
      {"", "\xc4\xe3", "\xc4\xe3"},
      {"no-such-charset", "\xc4\xe3", "\xc4\xe3"},
      {"utf-8//translit", "\xc4\xe3", "\xc4\xe3"},
      {"gbk", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(c.charset, c.body), c.text) << c.charset;
}

// Each byte that does not convert stays as it is, and what follows it converts.
TEST(PageTextTest, KeepsBytesThatDoNotConvertAndConvertsTheRest) {
  struct Case {
    std::string charset, body, text;
  } cases[] = {
      {"gbk", "\xc4\xe3\xff\xba\xc3\xc4", "你\xff好\xc4"},  // a stray and a cut-off byte
      {"gbk", "\xff\xff\xc4\xe3\xff", "\xff\xff你\xff"},
      {"gbk", "\xc4", "\xc4"},
      {"gbk", "\xc4\xe3\xc4", "你\xc4"},
      {"big5", "\xa4\xa4\xff\xa4\xe5", "中\xff文"},
      {"gb2312",
       "a\xff"
       "b",
       "a\xff"
       "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(c.charset, c.body), c.text) << c.charset;
}

// Where two long texts first differ, or their common length.
std::size_t first_difference(const std::string& a, const std::string& b) {
  return std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first -
         a.begin();
}

TEST(PageTextTest, LongPagesWithStrayBytes) {
  std::string body, text;
  for (int i = 0; i < 40000; ++i) {
    body += "\xc4\xe3";
    text += "你";
    if (i % 1000 == 0 || i % 1000 == 1) body += "\xff", text += "\xff";
  }
  const std::string strays(128 * 1024, '\xff');
  for (const auto& [in, out] : {std::pair{body, text}, std::pair{strays, strays}}) {
    const std::string got = text_of("gbk", in);
    EXPECT_EQ(got.size(), out.size());
    EXPECT_TRUE(got == out) << "first difference at byte " << first_difference(got, out);
  }
}

#ifndef _WIN32  // the Windows build knows no stateful character sets
// A shift byte with nothing valid after it: glibc takes the byte and only
// then reports the sequence as invalid, at the end of the body.
TEST(PageTextTest, AShiftAtTheEndOfTheBodyIsTheEnd) {
  EXPECT_EQ(text_of("iso-2022-cn-ext", "\x0e"), "");
  EXPECT_EQ(text_of("iso-2022-cn-ext", std::string(100, 'a') + "\x0e"), std::string(100, 'a'));
  EXPECT_EQ(text_of("iso-2022-cn-ext", std::string(100000, 'a') + "\x0e"),
            std::string(100000, 'a'));
  EXPECT_EQ(text_of("iso-2022-cn-ext",
                    "\x0e"
                    "ab"),
            "ab");
}
#endif

}  // namespace
}  // namespace tieba
