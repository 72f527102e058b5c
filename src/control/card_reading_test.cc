// The collector reads what each archived picture's cards say: the summary
// counts the codes whose card says they have expired, and a console
// interrupt while the cards are read skips only the reading.
#include <filesystem>
#include <string>

#include "control/tieba_cai.h"
#include "gtest/gtest.h"
#include "testing/fakes.h"
#include "testing/forum_pages.h"
#include "testing/pictures/cards.h"
#include "walk/forum_site.h"

namespace tieba {
namespace {

using testing::FakePlatform;

const std::string kList = "https://tieba.baidu.com/f?kw=%E4%BA%92%E7%B2%89&ie=utf-8&pn=";
const std::string kThread = "https://tieba.baidu.com/p/1";
const std::string kPicture = std::string(pic_prefix) + "card.jpg";

// A banner of two cards, valid until 2027-11-03 and 2027-11-04, posted on
// 2027-11-02, that the reading reads whole.
const testing::CardPicture& banner() {
  static const testing::CardPicture card = testing::card_picture(5);
  return card;
}

void serve_banner(FakePlatform& fake) {
  fake.http.serve(kList + "0", testing::list_page({"/p/1"}));
  fake.http.serve(kThread, testing::thread_page(banner().post_date, {"card"}));
  fake.http.serve(kPicture, banner().body);
}

// A console interrupt at the first check once the picture's archive copy
// stands under its name: the first of them comes from within the recogniser.
class InterruptAfterArchive : public Interrupts {
 public:
  explicit InterruptAfterArchive(std::filesystem::path folder) : folder_(std::move(folder)) {}
  void throw_if_pending() override {
    if (fired || !std::filesystem::exists(folder_)) return;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      if (entry.path().extension() == ".jpg" && entry.path().filename().string()[0] != '.') {
        fired = true;
        throw Interrupted{};
      }
    }
  }
  bool fired = false;

 private:
  std::filesystem::path folder_;
};

std::size_t archived_pictures(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    count += entry.path().extension() == ".jpg";
  }
  return count;
}

TEST(CardReadingCollectorTest, TheSummaryCountsTheCodesWhoseCardHasExpired) {
  struct Case {
    Date today;
    std::string codes;
  };
  for (const Case& c : {Case{{2027, 11, 3}, "发现微信群二维码2个，"},
                        Case{{2027, 11, 4}, "发现微信群二维码2个（其中1个卡片写明已过期），"},
                        Case{{2027, 11, 5}, "发现微信群二维码2个（其中2个卡片写明已过期），"}}) {
    SCOPED_TRACE(format_date(c.today));
    FakePlatform fake(c.today);
    serve_banner(fake);
    tieba_cai collector(fake.platform);
    collector.ba_content("互粉", 1);
    EXPECT_NE(fake.console.out.find(c.codes), std::string::npos) << fake.console.out;
    EXPECT_EQ(fake.console.err, "");
  }
}

TEST(CardReadingCollectorTest, AnInterruptWhileTheCardsAreReadSkipsOnlyTheReading) {
  FakePlatform fake({2027, 11, 5});
  serve_banner(fake);
  const std::filesystem::path folder = fake.dir.path() / "img_ewm" / "2027-11-05";
  InterruptAfterArchive interrupts(folder);
  Platform platform = fake.platform;
  Platform interrupted{platform.http,    platform.console, platform.clock, platform.sleeper,
                       platform.browser, platform.random,  interrupts,     platform.work_dir};
  tieba_cai collector(interrupted);
  collector.ba_content("互粉", 1);
  EXPECT_TRUE(interrupts.fired);
  EXPECT_EQ(archived_pictures(folder), 1u);
  // Both codes are reported and counted, none as expired by its card.
  std::size_t lines = 0;
  for (std::size_t at = 0;
       (at = fake.console.out.find("检测到微信二维码：", at)) != std::string::npos; ++at) {
    ++lines;
  }
  EXPECT_EQ(lines, 2u);
  EXPECT_NE(fake.console.out.find("发现微信群二维码2个，"), std::string::npos) << fake.console.out;
  EXPECT_EQ(fake.console.err, "");
}

}  // namespace
}  // namespace tieba
