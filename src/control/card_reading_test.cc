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

// The interrupt comes right after the checks that the screening makes, so
// at the first check within the recogniser.
TEST(CardReadingCollectorTest, AnInterruptWhileTheCardsAreReadSkipsOnlyTheReading) {
  FakePlatform alone({2027, 11, 5});
  serve_banner(alone);
  tieba_cai(alone.platform).get_img(kPicture, banner().post_date);
  ASSERT_GT(alone.interrupts.checks, 0u);
  FakePlatform fake({2027, 11, 5});
  serve_banner(fake);
  fake.interrupts.arrives_after = alone.interrupts.checks;
  tieba_cai collector(fake.platform);
  collector.ba_content("互粉", 1);
  EXPECT_GT(fake.interrupts.checks, alone.interrupts.checks + 1);
  EXPECT_NE(fake.console.out.find("\n\n已跳过：读取二维码卡片上的群名称和有效期（图片照常存档）\n"),
            std::string::npos)
      << fake.console.out;
  const std::filesystem::path folder = fake.dir.path() / "img_ewm" / "2027-11-05";
  EXPECT_EQ(archived_pictures(folder), 1u);
  // Both codes are reported and counted, none as expired by its card, and
  // their rows name no group.
  std::size_t lines = 0;
  for (std::size_t at = 0;
       (at = fake.console.out.find("检测到微信二维码：", at)) != std::string::npos; ++at) {
    ++lines;
  }
  EXPECT_EQ(lines, 2u);
  EXPECT_NE(fake.console.out.find("发现微信群二维码2个，"), std::string::npos) << fake.console.out;
  const std::string rows = testing::read_file(folder / "index.csv");
  EXPECT_EQ(rows.find(banner().codes[0].group_name), std::string::npos) << rows;
  EXPECT_EQ(fake.console.err, "");
}

}  // namespace
}  // namespace tieba
