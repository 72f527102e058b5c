/*
 * Checks the exact output of the three showing functions for text with invisible characters,
 * broken bytes and emoji. The tables pair a raw text with what should stand inside the bdi
 * element, which the loops add themselves, and small helpers spell the expected spans.
 */
#include "record/shown_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace tieba {
namespace {

// Takes the escape already spelled out, backslash included; the title must match the one Shower
// writes, character for character.
std::string ctl(const std::string& escaped) {
  return "<span class=\"ctl\" title=\"看不见的字符\">" + escaped + "</span>";
}
// Stands for one byte: the cut-off sequence E6 89 gives two of these spans.
std::string byte(const std::string& escaped) {
  return "<span class=\"ctl\" title=\"不是 UTF-8 的字节\">" + escaped + "</span>";
}

struct Case {
  std::string text;
  std::string shown;  // inside <bdi>
};

TEST(AppendShown, InvisibleCharactersAndBrokenBytesShowAsEscapes) {
  // An escaped character counts as none before the next: in U+202E U+FE0F the override resets
  // `before` to 0, so the selector joins nothing and is escaped too. The NUL case passes length 4
  // because a bare literal would end at the NUL.
  for (const Case& c : std::vector<Case>{
           {"https://weixin.qq.com/g/e\u202Egpj.exe",
            "https://weixin.qq.com/g/e" + ctl("\\u202E") + "gpj.exe"},
           {"\u2066abc\u2069\u200F", ctl("\\u2066") + "abc" + ctl("\\u2069") + ctl("\\u200F")},
           {"a\u200Bb\u2060c\uFEFFd\u00ADe", "a" + ctl("\\u200B") + "b" + ctl("\\u2060") + "c" +
                                                 ctl("\\uFEFF") + "d" + ctl("\\u00AD") + "e"},
           {"tab\tline\nend\r",
            "tab" + ctl("\\u0009") + "line" + ctl("\\u000A") + "end" + ctl("\\u000D")},
           {std::string("nul\0", 4) + "\x7f\xC2\x9B",
            "nul" + ctl("\\u0000") + ctl("\\u007F") + ctl("\\u009B")},
           {"\u3164\u115F", ctl("\\u3164") + ctl("\\u115F")},  // Hangul fillers
           {"x\U000E0041", "x" + ctl("\\u{E0041}")},           // a tag outside a flag
           {"\xE6\x89 \xC0\xBC",
            byte("\\xE6") + byte("\\x89") + " " + byte("\\xC0") + byte("\\xBC")},
           {"扫码\xFF进群", "扫码" + byte("\\xFF") + "进群"},
           {"<b>&\"'", "&lt;b&gt;&amp;&quot;&#39;"},
           {"مرحبا 福利群 🙂", "مرحبا 福利群 🙂"},
           // What belongs to an emoji or an ideograph stays as it is.
           {"👨\u200D👩\u200D👧 ❤\uFE0F 1\uFE0F\u20E3 葛\U000E0100",
            "👨\u200D👩\u200D👧 ❤\uFE0F 1\uFE0F\u20E3 葛\U000E0100"},
           {"🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",
            "🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"},
           // ... and nowhere else.
           {"a\u200Db \uFE0Fx \u200D🙂 🙂\u200D", "a" + ctl("\\u200D") + "b " + ctl("\\uFE0F") +
                                                          "x " + ctl("\\u200D") + "🙂 🙂" +
                                                          ctl("\\u200D")},
           {"\u202E\uFE0F", ctl("\\u202E") + ctl("\\uFE0F")},
       }) {
    std::string out;
    append_shown(out, c.text);
    EXPECT_EQ(out, "<bdi>" + c.shown + "</bdi>") << c.text;
  }
}

TEST(AppendShown, AddressesBreakAfterSeparatorsAndAtSpacesOnly) {
  // Expected around a part with a character outside holds_together, such as '-' or '?'; no wbr
  // follows the box.
  auto box = [](const std::string& text) { return "<span class=\"w\">" + text + "</span>"; };
  // In a/_/b__ the first part takes the whole run /_/ and ends before b, where a wbr is added; b__
  // reaches the end of the text and gets none.
  for (const Case& c : std::vector<Case>{
           {"https://weixin.qq.com/g/AwYAAHxx-Hb9mQ2",
            "https://<wbr>weixin.qq.com/<wbr>g/<wbr>" + box("AwYAAHxx-Hb9mQ2")},
           {"https://tieba.baidu.com/p/9123456710?pn=2#a",
            "https://<wbr>tieba.baidu.com/<wbr>p/<wbr>" + box("9123456710?pn=2#a")},
           {"k3v9x0a1m2b7c4d8_2026-12-17.jpg", "k3v9x0a1m2b7c4d8_<wbr>" + box("2026-12-17.jpg")},
           {"扫码进群,  a/_/b__", box("扫码进群,") + "  a/_/<wbr>b__"},
           {"/a_ b/", "/<wbr>a_ b/"},
           {"e\u202E/x", box("e" + ctl("\\u202E") + "/") + "x"},
           {"", ""},
       }) {
    std::string out;
    append_shown(out, c.text, Breaks::at_separators);
    EXPECT_EQ(out, "<bdi>" + c.shown + "</bdi>") << c.text;
  }
}

TEST(AppendShownAttribute, EscapesWithoutMarkup) {
  std::string out;
  append_shown_attribute(out, "a\u202E\"b\xFF.jpg");
  EXPECT_EQ(out, "a\\u202E&quot;b\\xFF.jpg");
}

// The joiner between U+1F468 and U+1F469 stays because both are pictographs, while U+200B is
// escaped wherever it stands.
TEST(ShownPlain, EscapesWithoutMarkupAndLeavesTheRestAsItIs) {
  EXPECT_EQ(shown_plain("互粉\u202E<b>\"&\u200B群\t\r\n\x01\U0001F468\u200D\U0001F469\xFF"),
            "互粉\\u202E<b>\"&\\u200B群\t\r\n\\u0001\U0001F468\u200D\U0001F469\\xFF");
}

}  // namespace
}  // namespace tieba
