#include "screen/scan.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/pictures.h"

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

}  // namespace
}  // namespace tieba
