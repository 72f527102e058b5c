// The page of codes as a user sees it: Debian's Chromium opens it from the
// disk, headless. TIEBA_PAGE_SCREENSHOT names a file to keep the screenshot
// in (the README's picture).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "record/page.h"
#include "screen/decode.h"
#include "screen/scan.h"
#include "testing/code_pages.h"
#include "testing/fakes.h"
#include "testing/headless_browser.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;

constexpr Date kToday{2026, 12, 18};

class PageInBrowser : public ::testing::Test {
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

  void SetUp() override {
    const std::optional<fs::path> chromium = testing::find_chromium();
    ASSERT_TRUE(chromium) << "no chromium on PATH (build.sh installs Debian's)";
    browser_.emplace(*chromium);
  }

  static fs::path page() { return page_->path() / page_name; }

  std::optional<testing::HeadlessBrowser> browser_;
  static inline std::unique_ptr<testing::TempDir> work_, page_;
};

TEST_F(PageInBrowser, AScreenshotReadBackGivesEveryValidCodeOnce) {
  const std::string png = browser_->screenshot(page(), 1280, 1640);
  if (const char* keep = std::getenv("TIEBA_PAGE_SCREENSHOT")) {
    std::ofstream(keep, std::ios::binary) << png;
  }
  std::vector<std::string> read = scan_symbols(decode_grey(png));
  std::vector<std::string> valid = testing::sample_valid_codes();
  std::sort(read.begin(), read.end());
  std::sort(valid.begin(), valid.end());
  EXPECT_EQ(read, valid);
}

// Chromium writes the text of an element with &, < and > escaped, quotes
// as they are.
std::string as_serialized(const std::string& text) {
  std::string out;
  for (const char c : text) {
    out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  }
  return out;
}

TEST_F(PageInBrowser, TheDocumentHoldsNoScriptAndShowsMarkupAsText) {
  const std::string dom = browser_->dump_dom(page());
  EXPECT_EQ(dom.find("<script"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("<img"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("javascript:"), std::string::npos) << dom;
  for (const std::string& text : testing::sample_valid_codes()) {
    EXPECT_NE(dom.find("<p class=\"text\">" + as_serialized(text) + "</p>"), std::string::npos)
        << text;
  }
  EXPECT_NE(dom.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "),
            std::string::npos)
      << dom;
  // Every thread link, and only those, leaves without a referrer or an opener.
  auto count = [&](const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = dom.find(part, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(count("<a href=\"https://tieba.baidu.com/p/"), 9u);
  EXPECT_EQ(count(" rel=\"noreferrer noopener\""), 9u);
  EXPECT_EQ(count("<a href=\""), 9u + 8u) << "thread links and the copies that exist";
}

}  // namespace
}  // namespace tieba
