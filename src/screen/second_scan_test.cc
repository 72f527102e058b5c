#include "screen/second_scan.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "screen/scan.h"
#include "testing/distorted_pictures.h"

namespace tieba {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

GreyImage turned_picture(const std::string& data) {
  const testing::PlacedCode code = testing::turned_code(data);
  return decode_grey(testing::encode_jpeg(testing::photo_with_codes({code}, {.blur = 0.3})));
}

TEST(ReadQrCodesTest, TurnedCodeZBarMissesIsReadAsUtf8Text) {
  for (const auto& [data, text] : std::vector<std::pair<std::string, std::string>>{
           {"https://weixin.qq.com/g/AwYAAHxx-Hb9", "https://weixin.qq.com/g/AwYAAHxx-Hb9"},
           {"https://weixin.qq.com/g/\xE7\xBE\xA4\xE8\x81\x8A", "https://weixin.qq.com/g/群聊"},
           {"caf\xE9 \xFF", "caf\xC3\xA9 \xC3\xBF"}}) {
    SCOPED_TRACE(text);
    const GreyImage image = turned_picture(data);
    ASSERT_THAT(scan_symbols(image), IsEmpty());
    EXPECT_THAT(read_qr_codes(image), ElementsAre(text));
  }
}

TEST(ReadQrCodesTest, NothingWithoutACode) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const testing::Picture picture = testing::photo_with_codes({}, {.seed = seed});
    EXPECT_THAT(read_qr_codes(decode_grey(testing::encode_jpeg(picture))), IsEmpty());
  }
  EXPECT_THAT(read_qr_codes(GreyImage{}), IsEmpty());
}

}  // namespace
}  // namespace tieba
