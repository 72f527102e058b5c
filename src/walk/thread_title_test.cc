/*
 * Feeds hand-written title blocks to thread_title and compares the result with the exact string
 * expected. A table covers markup, references and blanks, and a second test covers invalid bytes
 * and the length limit. The last one cuts its blocks out of a page with find_title_blocks, to show
 * that title and link come from the same block.
 */
#include "walk/thread_title.h"

#include <string>

#include "gtest/gtest.h"
#include "platform/utf8.h"
#include "walk/patterns.h"

namespace tieba {
namespace {

TEST(ThreadTitleTest, TheLinkTextWithoutMarkupReferencesReadAndBlanksMadeOne) {
  const struct {
    const char* what;
    std::string block;
    std::string title;
  } cases[] = {
      {"as the list page writes it",
       "\n    <a rel=\"noreferrer\" href=\"/p/8123\" title=\"互粉\" target=\"_blank\" "
       "class=\"j_th_tit \">互粉 交友群</a>\n",
       "互粉 交友群"},
      {"references", "<a href=\"/p/1\">A&amp;B &lt;3&gt; &quot;x&quot; &#39;y&#x27; &#20114;粉</a>",
       "A&B <3> \"x\" 'y' 互粉"},
      {"unknown or broken references stay", "<a href=\"/p/1\">&copy; &#xZZ; &#0; & ;</a>",
       "&copy; &#xZZ; &#0; & ;"},
      {"markup inside", "<a href=\"/p/1\"><b>置顶</b><em>群</em>  聊</a>", "置顶 群 聊"},
      {"line breaks, tabs and controls",
       "<a href=\"/p/1\">\n\t一\r\n二\x1B[31m\xC2\x9B三\xC2\xA0</a>", "一 二 [31m 三"},
      {"no closing tag", "<a href=\"/p/1\">到尾", "到尾"},
      {"an unclosed tag in the text", "<a href=\"/p/1\">前<span", "前"},
      {"no link", "<span>标题</span>", ""},
      {"a link without its tag's end", "<a href=\"/p/1\"", ""},
      {"empty", "<a href=\"/p/1\"></a>", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(thread_title(c.block), c.title) << c.what;
  }
}

TEST(ThreadTitleTest, BytesThatAreNotUtf8AreReplacedAndALongTitleIsCutAtACharacter) {
  // FF can start no character, and E4 B8 lacks the third byte of its character. Each of these
  // three bytes gets its own U+FFFD.
  EXPECT_EQ(thread_title("<a href=\"/p/1\">群\xFF\xE4\xB8</a>"), "群\uFFFD\uFFFD\uFFFD");
  std::string long_title;
  for (int i = 0; i < 300; ++i) long_title += "群";
  const std::string title = thread_title("<a href=\"/p/1\">" + long_title + "</a>");
  // Each 群 takes 3 bytes, so the input has 900; 400 - 400 % 3 = 399 keeps 133 whole characters.
  EXPECT_EQ(title.size(), max_title_bytes - max_title_bytes % 3);
  EXPECT_TRUE(is_valid_utf8(title));
  EXPECT_TRUE(long_title.starts_with(title));
}

TEST(ThreadTitleTest, ComesFromTheSameBlockAsTheThreadLink) {
  const std::string page =
      "<div class=\"threadlist_title pull_left j_th_tit \"><a href=\"/p/1\">一号</a></div>"
      "<div class=\"threadlist_title pull_left j_th_tit \"><a href=\"/p/2\">二号</a></div>";
  const auto blocks = find_title_blocks(page);
  // Stops the test on a wrong count, since the lines below index both blocks.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(*find_thread_link(blocks[1]), "/p/2");
  EXPECT_EQ(thread_title(blocks[0]), "一号");
  EXPECT_EQ(thread_title(blocks[1]), "二号");
}

}  // namespace
}  // namespace tieba
