#include "screen/scan.h"

#include <cstdlib>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/pictures/pictures.h"

namespace tieba {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

GreyImage grey_of(const testing::Picture& picture) {
  GreyImage grey{picture.width, picture.height, {}};
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) grey.pixels.push_back(picture.rgba[i]);
  return grey;
}

TEST(ScanSymbolsTest, FindsEveryCodeInAPicture) {
  const testing::Picture picture =
      testing::qr_picture({"https://weixin.qq.com/g/first", "https://example.com/second"});
  EXPECT_THAT(scan_symbols(grey_of(picture)),
              UnorderedElementsAre("https://weixin.qq.com/g/first", "https://example.com/second"));
}

TEST(ScanSymbolsTest, NothingInAPictureWithoutCodes) {
  EXPECT_THAT(scan_symbols(grey_of(testing::qr_picture({}))), IsEmpty());
  EXPECT_THAT(scan_symbols(GreyImage{}), IsEmpty());
}

TEST(ScanSymbolsTest, EightBitDataArrivesAsUtf8Text) {
  // ZBar reads 8-bit QR data without a declared character set as text and
  // hands it over in UTF-8; Latin-1 is its last guess.
  const testing::Picture picture = testing::qr_picture({"caf\xE9 \xFF"});
  EXPECT_THAT(scan_symbols(grey_of(picture)), UnorderedElementsAre("caf\xC3\xA9 \xC3\xBF"));
}

// The card reading finds the text beside a code from where ZBar saw it; the
// screening leaves the copies shut where its patterns lie within the codes
// read. ZBar set to QR codes alone reads them as its default does.
TEST(ScanCodesTest, EachCodeComesWithWhereItLies) {
  testing::Picture picture = testing::blank_picture(900, 500);
  testing::draw_qr_code(picture, "https://weixin.qq.com/g/left", 200, 250, 6);
  testing::draw_qr_code(picture, "https://weixin.qq.com/g/right", 650, 220, 8);
  for (const auto scan : {&scan_codes, &scan_qr_codes}) {
    const std::vector<ReadCode> codes = scan(grey_of(picture));
    ASSERT_EQ(codes.size(), 2u);
    for (const ReadCode& code : codes) {
      const bool left = code.text.ends_with("left");
      const int centre_x = left ? 200 : 650, centre_y = left ? 250 : 220;
      const int half = left ? 100 : 140;  // beyond half the code's side, within its quiet zone
      ASSERT_GE(code.corners.size(), 3u) << code.text;
      for (const Corner& corner : code.corners) {
        EXPECT_LE(std::abs(corner.x - centre_x), half) << code.text;
        EXPECT_LE(std::abs(corner.y - centre_y), half) << code.text;
      }
    }
  }
}

}  // namespace
}  // namespace tieba
