// The page of codes as a user sees it: Debian's Chromium opens it from the
// disk, headless. TIEBA_PAGE_SCREENSHOT names a file to keep the screenshot
// in (the README's picture).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>

#include "record/page.h"
#include "record/qr_svg.h"
#include "screen/decode.h"
#include "screen/scan.h"
#include "testing/code_pages.h"
#include "testing/fakes.h"
#include "testing/fixture_server.h"
#include "testing/headless_browser.h"
#include "testing/page_probe.h"
#include "testing/pictures/pictures.h"
#include "testing/shown_page.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;

constexpr Date kToday{2026, 12, 18};

class ChromiumPage : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<fs::path> chromium = testing::find_chromium();
    ASSERT_TRUE(chromium) << "no chromium on PATH (build.sh installs Debian's)";
    browser_.emplace(*chromium);
  }

  std::optional<testing::HeadlessBrowser> browser_;
};

class PageInBrowser : public ChromiumPage {
 protected:
  // One page for the suite, copied alone into a folder of its own, so that
  // only the codes it draws itself can be read from it.
  static void SetUpTestSuite() {
    work_ = std::make_unique<testing::TempDir>();
    testing::write_sample_days(work_->path(), kToday);
    CodePage(work_->path()).write(kToday);
    page_ = std::make_unique<testing::TempDir>();
    fs::copy_file(work_->path() / "img_ewm" / page_name, page_->path() / page_name);
  }
  static void TearDownTestSuite() {
    page_.reset();
    work_.reset();
  }

  static fs::path page() { return page_->path() / page_name; }

  static inline std::unique_ptr<testing::TempDir> work_, page_;
};

TEST_F(PageInBrowser, AScreenshotReadBackGivesEveryValidCodeOnce) {
  const std::string png = browser_->screenshot(page(), 1280, 2100);
  std::vector<std::string> read = scan_symbols(decode_grey(png));
  std::vector<std::string> valid = testing::sample_valid_codes();
  std::sort(read.begin(), read.end());
  std::sort(valid.begin(), valid.end());
  EXPECT_EQ(read, valid);
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at) ++n;
  return n;
}

TEST_F(PageInBrowser, TheDocumentHoldsNoScriptAndShowsMarkupAsText) {
  const std::string dom = browser_->dump_dom(page());
  EXPECT_EQ(dom.find("<script"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("javascript:"), std::string::npos) << dom;
  EXPECT_EQ(testing::element_texts(dom, "<p class=\"summary\">"),
            std::vector<std::string>{"更新于 2026-12-18：7 个仍有效的二维码，新发的在前。"
                                     "已过期的 1 个未列出。卡片写明已过期的 1 个未列出。"});
  EXPECT_EQ(testing::card_texts(dom), testing::sample_valid_codes());
  // The first two cards' threads have titles, the rest came from rows
  // without; the second's card named its group, above the title.
  EXPECT_EQ(testing::element_texts(dom, "<h2><bdi>"),
            (std::vector<std::string>{"\"><script>alert(4)</script>", "NLP技术交流5群"}));
  EXPECT_EQ(testing::element_texts(dom, "<hgroup>"),
            std::vector<std::string>{"NLP技术交流5群互粉 交友一群"});
  EXPECT_EQ(testing::element_texts(dom, "<h2 class=\"none\">"),
            std::vector<std::string>(5, "未记录帖子标题"));
  const std::vector<std::string> lines = testing::element_texts(dom, "<p class=\"left\">");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "按发帖日期推算，最晚 12月25日失效（还剩 7 天）");
  EXPECT_EQ(lines[1], "卡片写明 12月21日前有效（还剩 3 天）");
  EXPECT_EQ(testing::element_texts(dom, "<p class=\"left soon\">"),
            (std::vector<std::string>{"按发帖日期推算，最晚 12月19日失效（还剩 1 天）",
                                      "按发帖日期推算，最晚 12月18日失效（今天是最后一天）"}));
  EXPECT_EQ(dom.find("<b>"), std::string::npos) << "a forum's name is text";
  EXPECT_NE(dom.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                     "img-src 'self'; "),
            std::string::npos)
      << dom;
  // Every thread link, and only those, leaves without a referrer or an opener.
  EXPECT_EQ(count(dom, "<a href=\"https://tieba.baidu.com/p/"), 9u);
  EXPECT_EQ(count(dom, " rel=\"noreferrer noopener\""), 9u);
  EXPECT_EQ(count(dom, "<a href=\""), 9u + 8u) << "thread links and the copies that exist";
  // The only pictures are the archive's copies, by their relative address.
  const std::regex copy(
      "<img src=\"(\\d{4}-\\d\\d-\\d\\d/[a-z0-9]{16}_\\d{4}-\\d\\d-\\d\\d\\.jpg)\"");
  EXPECT_EQ(count(dom, "<img "), 8u);
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), copy); it != std::sregex_iterator();
       ++it) {
    EXPECT_TRUE(fs::is_regular_file(work_->path() / "img_ewm" / (*it)[1].str())) << (*it)[1];
  }
  EXPECT_EQ(std::distance(std::sregex_iterator(dom.begin(), dom.end(), copy), {}), 8);
}

// A break is where a person expects one: after '/' or '_', or at a space.
bool breaks_between_parts(const testing::ProbedText& text) {
  for (std::size_t i = 0; i + 1 < text.lines.size(); ++i) {
    const std::string& line = text.lines[i];
    const char last = line.empty() ? ' ' : line.back();
    if (last != '/' && last != '_' && last != ' ' && text.lines[i + 1].front() != ' ') {
      return false;
    }
  }
  return true;
}

// From the narrowest phone in use up to a desktop monitor.
TEST_F(PageInBrowser, EveryWidthFitsAndBreaksTextsBetweenTheirParts) {
  for (const int width : {320, 360, 414, 768, 1280}) {
    SCOPED_TRACE(width);
    const testing::PageProbe probe = testing::probe_page(*browser_, page(), width, 9000);
    EXPECT_EQ(probe.viewport_width, width);
    EXPECT_LE(probe.scroll_width, width) << "the page scrolls sideways";
    EXPECT_EQ(probe.outside, std::vector<std::string>{}) << "beyond the sides";
    ASSERT_EQ(probe.texts.size(), 7u + 9u) << "the code texts and the thread links";
    std::size_t broken = 0;
    for (const testing::ProbedText& text : probe.texts) {
      EXPECT_TRUE(breaks_between_parts(text)) << ::testing::PrintToString(text.lines);
      broken += text.lines.size() > 1;
    }
    if (width <= 414) {
      EXPECT_GT(broken, 0u) << "the narrow page breaks long texts";
    }
  }
}

// The drawing, the code text, the days left and the facts of the cards in
// one row of the page start at one height each, however long their texts.
TEST_F(PageInBrowser, TheCardsOfARowLineUpTheirParts) {
  for (const int width : {768, 1280}) {
    SCOPED_TRACE(width);
    const testing::PageProbe probe = testing::probe_page(*browser_, page(), width, 6000);
    std::map<int, std::vector<testing::ProbedCard>> rows;
    for (const testing::ProbedCard& card : probe.cards) rows[card.top].push_back(card);
    ASSERT_EQ(probe.cards.size(), 7u);
    ASSERT_LT(rows.size(), probe.cards.size()) << "cards side by side";
    for (const auto& [top, cards] : rows) {
      for (const testing::ProbedCard& card : cards) {
        EXPECT_EQ(card.parts, cards.front().parts) << "row at " << top;
      }
    }
  }
}

// Thumbnails of real archive copies, and a page that asks for more than
// the archive: only the archive's own pictures load.
class PageWithPictures : public ChromiumPage {
 protected:
  void SetUp() override {
    ChromiumPage::SetUp();
    testing::write_sample_days(work_.path(), kToday);
    for (const fs::directory_entry& day : fs::directory_iterator(work_.path() / "img_ewm")) {
      for (const fs::directory_entry& file : fs::directory_iterator(day.path())) {
        if (file.path().extension() != ".jpg") continue;
        std::ofstream(file.path(), std::ios::binary) << testing::encode_jpeg(testing::qr_picture(
            {"https://weixin.qq.com/g/" + file.path().stem().string()}, kPictureWidth, 388));
      }
    }
    CodePage(work_.path()).write(kToday);
  }

  static constexpr int kPictureWidth = 290;

  fs::path page() const { return work_.path() / "img_ewm" / page_name; }

  testing::TempDir work_;
};

TEST_F(PageWithPictures, ThumbnailsLoadFromTheArchiveAndNothingElseDoes) {
  testing::FixtureServer server({
      {.target = "/remote.jpg", .body = "", .headers = {{"Content-Type", "image/jpeg"}}},
  });
  const std::string http = "http://127.0.0.1:" + std::to_string(server.http_port());
  const std::string https = "https://127.0.0.1:" + std::to_string(server.https_port());
  const std::string others =
      "<img src=\"" + http + "/remote.jpg\"><img src=\"" + https + "/remote.jpg\">" +
      "<img src=\"data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=\">" +
      "<div style=\"width:9px;height:9px;background:url(" + http + "/background.jpg)\"></div>" +
      "<link rel=\"stylesheet\" href=\"" + http + "/style.css\">" + "<iframe src=\"" + https +
      "/frame.html\"></iframe>";
  const testing::PageProbe probe = testing::probe_page(*browser_, page(), 1280, 3000, others);
  std::size_t thumbnails = 0;
  for (const testing::ProbedImage& image : probe.images) {
    SCOPED_TRACE(image.source.substr(0, 40));
    const bool own = image.source.find(':') == std::string::npos;
    thumbnails += own;
    if (own) {
      EXPECT_EQ(image.natural_width, kPictureWidth) << "a thumbnail from file://";
    } else {
      EXPECT_EQ(image.natural_width, 0) << "loaded from elsewhere";
    }
  }
  EXPECT_EQ(thumbnails, 8u);
  EXPECT_EQ(probe.images.size(), 8u + 3u);
  EXPECT_EQ(server.requests().size(), 0u) << server.requests().front().target;
}

// The page as the README shows it, thumbnails and all: a phone held to
// the screen reads the codes drawn, and no thumbnail passes for one.
TEST_F(PageWithPictures, AScreenshotReadsAsTheDrawnCodesOnly) {
  const std::string png = browser_->screenshot(page(), 1280, 2100);
  if (const char* keep = std::getenv("TIEBA_PAGE_SCREENSHOT")) {
    std::ofstream(keep, std::ios::binary) << png;
  }
  std::vector<std::string> read = scan_symbols(decode_grey(png));
  std::vector<std::string> valid = testing::sample_valid_codes();
  std::sort(read.begin(), read.end());
  std::sort(valid.begin(), valid.end());
  EXPECT_EQ(read, valid);
}

// A card for `text`, seen once today.
CodeCard card_of(const std::string& text) {
  CodeCard card;
  card.text = text;
  card.first_post = card.expiry = format_date(kToday);
  card.sightings = 1;
  card.days = {format_date(kToday)};
  return card;
}

// Writes the page of `cards` to `page`, each code drawn as the program draws it.
void write_page(const fs::path& page, const std::vector<CodeCard>& cards) {
  PageModel model{.today = kToday, .cards = cards, .expired = 0, .undated = 0, .problems = {}};
  std::map<std::string, std::string> drawings;
  for (const CodeCard& card : cards) {
    const std::optional<QrModules> modules = qr_modules(card.text);
    drawings[card.text] = modules ? qr_svg(*modules, code_pixels) : "";
  }
  std::ofstream(page, std::ios::binary) << page_html(
      model, [&](const std::string& text) -> const std::string& { return drawings.at(text); });
}

// The longest texts a card can get still fit the narrowest phone: a code
// as dense as level M allows, a part of an address longer than a line, a
// long title, many threads and pictures, and a text that cannot be drawn.
TEST_F(ChromiumPage, CardsOfTheLongestTextsFitAPhone) {
  const std::string group = "https://weixin.qq.com/g/";
  std::vector<CodeCard> cards{card_of(group + std::string(2300, 'x')),
                              card_of(group + std::string(120, 'A') + "-" + std::string(60, 'b')),
                              card_of(std::string(3000, 'y'))};
  for (int i = 0; i < 30; ++i) {
    cards[1].threads.push_back("https://tieba.baidu.com/p/" + std::string(40, '9') + "_" +
                               std::to_string(i));
    cards[1].thread_titles.push_back(std::string(40, 'T') + " " + std::string(200, 'a' + i));
    cards[1].pictures.push_back("2026-12-18/" + std::string(16, 'a' + i % 26) + "_2026-12-18.jpg");
  }
  testing::TempDir dir;
  const fs::path page = dir.path() / page_name;
  write_page(page, cards);
  // The newest thread's title heads the card, the other threads say theirs.
  const std::string html = testing::read_file(page);
  EXPECT_EQ(testing::element_texts(html, "<h2><bdi>"),
            std::vector<std::string>{cards[1].thread_titles.back()});
  EXPECT_EQ(testing::element_texts(html, "<span class=\"also\">").size(), 29u);
  const testing::PageProbe probe = testing::probe_page(*browser_, page, 320, 12000);
  EXPECT_EQ(probe.viewport_width, 320);
  EXPECT_LE(probe.scroll_width, 320) << "the page scrolls sideways";
  EXPECT_EQ(probe.outside, std::vector<std::string>{}) << "beyond the sides";
  ASSERT_EQ(probe.texts.size(), 3u + 30u);
  EXPECT_GT(probe.texts[0].lines.size(), 10u);
}

// Texts made to mislead: a bidi override that turns ".exe" around, an
// isolate with right-to-left letters, zero-width characters and a byte
// that is not UTF-8. The page shows each as its escape, every text in an
// isolate of its own, and draws the text as it is.
TEST_F(ChromiumPage, InvisibleCharactersShowAsEscapesAndTheDrawingsHoldTheText) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::string group = "https://weixin.qq.com/g/AwYA";
  const std::vector<Case> cases{
      {group + "e\u202Egpj.exe", group + "e\\u202Egpj.exe"},
      {"\u2067مجموعة\u2069 " + group + "Rtl\u200B", "\\u2067مجموعة\\u2069 " + group + "Rtl\\u200B"},
      {group + "Zw\u200D\uFEFFj", group + "Zw\\u200D\\uFEFFj"},
      {"进群\xFF " + group + "Bad", "进群\\xFF " + group + "Bad"},
  };
  std::vector<CodeCard> cards;
  for (const Case& c : cases) cards.push_back(card_of(c.text));
  testing::TempDir dir;
  const fs::path page = dir.path() / page_name;
  write_page(page, cards);
  const std::string dom = browser_->dump_dom(page);
  std::vector<std::string> shown;
  for (const Case& c : cases) shown.push_back(c.shown);
  EXPECT_EQ(testing::card_texts(dom), shown);
  EXPECT_EQ(testing::element_texts(dom, "<p class=\"text\"><bdi>").size(), cases.size())
      << "each text isolated";
  for (const char* invisible : {"\u202E", "\u2067", "\u2069", "\u200B", "\u200D", "\uFEFF"}) {
    EXPECT_EQ(dom.find(invisible), std::string::npos) << ::testing::PrintToString(invisible);
  }
  // The drawings read back as the texts themselves; ZBar turns the byte
  // that is not UTF-8 into a character of its guess.
  std::vector<std::string> read = scan_symbols(decode_grey(browser_->screenshot(page, 1280, 1000)));
  std::vector<std::string> texts;
  for (std::size_t i = 0; i + 1 < cases.size(); ++i) texts.push_back(cases[i].text);
  std::erase(read, std::string());
  std::erase_if(read,
                [](const std::string& text) { return text.find("Bad") != std::string::npos; });
  std::sort(read.begin(), read.end());
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(read, texts);
}

}  // namespace
}  // namespace tieba
