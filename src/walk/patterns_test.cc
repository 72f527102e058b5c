/*
 * Runs the page matchers over tables of small texts put together from the literal markup they look
 * for. check_first drives the matchers that return one optional run, check_all those that return a
 * list. Both pass the result through own, which checks that each view lies within the searched
 * text and then copies it into a string for the comparison.
 */
#include "walk/patterns.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "walk/forum_site.h"

namespace tieba {
namespace {

// The delimiters are spelt out again here, so a change to the matchers' own literals shows up as a
// failure. Only the picture prefix is shared with them.
const std::string kTitle = R"(<div class="threadlist_title pull_left j_th_tit ">)";
const std::string kWrap = R"(<div class="post-tail-wrap">)";
const std::string kInfo = R"(<span class="tail-info">)";
const std::string kBody = R"(<div id="post_content_)";
const std::string kClass = R"(" class="d_post_content j_d_post_content " style="display:;">)";
const std::string kPic = pic_prefix;

using Found = std::optional<std::string>;
using Runs = std::vector<std::string>;

// A text and the run expected from it. nullopt means no match, which differs from an empty run
// between delimiters that are both there.
struct FirstCase {
  std::string text;
  Found expected;
};

// A text and its expected runs from left to right; an empty list means that nothing matches.
struct AllCase {
  std::string text;
  Runs expected;
};

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Results must be views into the searched text, not copies.
void expect_inside(std::string_view run, std::string_view text) {
  EXPECT_GE(run.data(), text.data());
  // The two ends may be equal, since a run may reach the last byte of the text.
  EXPECT_LE(run.data() + run.size(), text.data() + text.size());
}

Found own(std::optional<std::string_view> run, std::string_view text) {
  if (!run) return std::nullopt;
  expect_inside(*run, text);
  return std::string(*run);
}

Runs own(const std::vector<std::string_view>& runs, std::string_view text) {
  Runs out;
  for (std::string_view run : runs) {
    expect_inside(run, text);
    out.emplace_back(run);
  }
  return out;
}

void check_first(const std::vector<FirstCase>& cases,
                 std::optional<std::string_view> (*find)(std::string_view)) {
  for (const FirstCase& c : cases) {
    // Names the text in any failure below, including those raised inside expect_inside.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(own(find(c.text), c.text), c.expected);
  }
}

void check_all(const std::vector<AllCase>& cases,
               std::vector<std::string_view> (*find)(std::string_view)) {
  for (const AllCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(own(find(c.text), c.text), c.expected);
  }
}

// A block ends at the first closing div, and an opener met before that is plain content: of 1000
// openers in a row the first starts the block and the other 999 are its text. An opener that is
// never closed adds nothing, but the blocks before it stay.
TEST(PatternsTest, TitleBlocks) {
  check_all(
      {
          {"<ul>" + kTitle + "\n<a href=\"/p/1\">t</a>\n</div><div>",
           {"\n<a href=\"/p/1\">t</a>\n"}},
          {kTitle + "</div>", {""}},
          {kTitle + "a</div>b</div>", {"a"}},
          {kTitle + "a</div>x" + kTitle + "b\r\n</div>", {"a", "b\r\n"}},
          {kTitle + "a" + kTitle + "b</div>c</div>", {"a" + kTitle + "b"}},
          {R"(<div class="threadlist_title pull_left j_th_tit">a</div>)", {}},
          {"</div>" + kTitle + "a</di", {}},
          {kTitle + "a</div>" + kTitle + "b", {"a"}},
          {repeat(kTitle, 1000) + "</div>", {repeat(kTitle, 999)}},
      },
      find_title_blocks);
}

// The address must stand in double quotes and be closed. An empty one still counts as found, and a
// line feed inside it is kept.
TEST(PatternsTest, ThreadLink) {
  check_first(
      {
          {R"(<a rel="noreferrer" href="/p/7123" title="t">)", "/p/7123"},
          {R"(href="/p/1" href="/p/2")", "/p/1"},
          {"href=\"/p\n1\"", "/p\n1"},
          {R"(href="")", ""},
          {R"(<a href="/p/1)", std::nullopt},
          {R"(<a href='/p/1'>)", std::nullopt},
          {"", std::nullopt},
      },
      find_thread_link);
}

// The closing literal is two tags with nothing between them. A closing span on its own therefore
// stays in the run, and a line feed between the two tags means no match. An info span ahead of the
// wrapper is passed over.
TEST(PatternsTest, TailText) {
  check_first(
      {
          {kWrap + kInfo + "1楼</span>" + kInfo + "2026-01-05 10:00</span></div>",
           "1楼</span>" + kInfo + "2026-01-05 10:00"},
          {kWrap + "\n<a>x</a>\n" + kInfo + "\nx\n</span></div>", "\nx\n"},
          {kWrap + kInfo + "</span></div>", ""},
          {kWrap + kInfo + "a</span></div>b</span></div>", "a"},
          {kWrap + kInfo + "a</span></div>" + kWrap + kInfo + "b</span></div>", "a"},
          {kInfo + "old</span></div>" + kWrap + kInfo + "new</span></div>", "new"},
          {kWrap + kInfo + "a</span>\n</div>", std::nullopt},
          {kWrap + "a</span></div>", std::nullopt},
          {kInfo + "a</span></div>", std::nullopt},
          {kWrap + kInfo + "a", std::nullopt},
          {R"(<div class="post-tail-wrap" >)" + kInfo + "a</span></div>", std::nullopt},
      },
      find_tail_text);
}

// Four digits must stand right before the first hyphen, so 12345-1-1 matches from its second
// digit. The day takes two digits at most: 2026-1-123 gives 2026-1-12. In 2026-123-1 no hyphen
// follows one or two digits of the month, so it fails. The repeated pairs offer thousands of
// hyphens that fail before the real date is reached.
TEST(PatternsTest, PostDate) {
  check_first(
      {
          {"2026-01-05 10:00", "2026-01-05"},
          {"1楼</span><span>2026-1-5", "2026-1-5"},
          {"2026-12-1x", "2026-12-1"},
          {"2026-1-123", "2026-1-12"},
          {"2026-1-1-1", "2026-1-1"},
          {"12345-1-1", "2345-1-1"},
          {"2026-12- 2027-3-04", "2027-3-04"},
          {"2026-123-1", std::nullopt},
          {"2026--1-1", std::nullopt},
          {"202-01-05", std::nullopt},
          {"2026/01/05", std::nullopt},
          {"２０２６-01-05", std::nullopt},
          {"2026", std::nullopt},
          {"", std::nullopt},
          {repeat("1-", 5000) + "2026-1-1", "2026-1-1"},
      },
      find_post_date);
}

TEST(PatternsTest, PostBody) {
  // Lacks the blank before the closing quote of the class, so the literal that the matcher looks
  // for is absent.
  const std::string tight_class = R"(" class="d_post_content j_d_post_content" style="display:;">)";
  // Whatever stands between the id and the class literal is skipped, line feeds included. The
  // first class literal starts the body, so a second one belongs to its content.
  check_first(
      {
          {kBody + "1234" + kClass + "hi<img src=\"x\">\n</div>", "hi<img src=\"x\">\n"},
          {kBody + "1\n2" + kClass + "\na\n</div>", "\na\n"},
          {kBody + kClass + "</div>", ""},
          {kBody + "1" + kClass + kClass + "a</div>b</div>", kClass + "a"},
          {kBody + "1" + kClass + "a</div>" + kBody + "2" + kClass + "b</div>", "a"},
          {kClass + kBody + "1" + kClass + "a</div>", "a"},
          {kBody + "1" + tight_class + "a</div>", std::nullopt},
          {kBody + "1" + "a</div>", std::nullopt},
          {kBody + "1" + kClass + "a", std::nullopt},
          {kClass + "a</div>", std::nullopt},
      },
      find_post_body);
}

// A line feed before the next .jpg rules a prefix out, and the search goes on with the following
// prefix: the 1000 prefixes ahead of the line feed yield nothing and only y is found. A carriage
// return doesn't end a run. A prefix inside a run that does reach .jpg is part of that run.
TEST(PatternsTest, PictureSignatures) {
  check_all(
      {
          {"<img src=\"" + kPic + "abc/123.jpg\">", {"abc/123"}},
          {kPic + ".jpg", {""}},
          {kPic + "a.jpg.jpg", {"a"}},
          {kPic + "a.jpg " + kPic + "b.jpg\n" + kPic + "a.jpg", {"a", "b", "a"}},
          {kPic + "a" + kPic + "b.jpg", {"a" + kPic + "b"}},
          {kPic + "a\r.jpg", {"a\r"}},
          {kPic + "a\nb.jpg", {}},
          {kPic + "a\n" + kPic + "b.jpg" + kPic + "c\n.jpg", {"b"}},
          {repeat(kPic + "x", 1000) + "\n" + kPic + "y.jpg", {"y"}},
          {".jpg" + kPic + "a.jp", {}},
          {kPic + "a.JPG", {}},
          {"https://tiebapic.baidu.com/forum/w%3D580/sign=a.jpg", {}},
          {"http://tiebapic.baidu.com/forum/w=580/sign=a.jpg", {}},
      },
      find_picture_signatures);
}

}  // namespace
}  // namespace tieba
