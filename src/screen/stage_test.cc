// The ZXing-cpp readings on rasters that abort other settings of the same
// library: Debian's build keeps its assertions, and its Micro QR reader
// fits lines to rings of too few points and asserts that they meet. The
// screening reads QR codes only; these rasters must come back from it.
#include "screen/stage.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "screen/decode.h"
#include "screen/second_scan.h"

namespace tieba {
namespace {

// Squares of 7 modules (a dark ring, a light ring, a dark 3 × 3 core) and
// of 5 to 9, 300 of them scattered over white at random module sizes.
GreyImage scattered_squares(unsigned seed, int side) {
  std::mt19937 random(seed);
  GreyImage image{side, side, std::vector<std::uint8_t>(std::size_t(side) * side, 255)};
  const auto fill = [&](int x0, int y0, int x1, int y1, std::uint8_t grey) {
    for (int y = std::max(0, y0); y < std::min(side, y1); ++y) {
      for (int x = std::max(0, x0); x < std::min(side, x1); ++x) {
        image.pixels[std::size_t(y) * side + x] = grey;
      }
    }
  };
  for (int i = 0; i < 300; ++i) {
    const int m = 1 + random() % 6, x = random() % side, y = random() % side;
    const int a = random() % 2 ? 7 : 5 + random() % 5;
    fill(x, y, x + a * m, y + a * m, 0);
    fill(x + m, y + m, x + (a - 1) * m, y + (a - 1) * m, 255);
    fill(x + 2 * m, y + 2 * m, x + (a - 2) * m, y + (a - 2) * m, 0);
  }
  return image;
}

// Seeds 125 and 348 at 600² abort a reading that has Micro QR codes on,
// the first two of 300 seeds that do.
TEST(ZXingReadingTest, RastersThatAbortTheMicroQrReaderComeBackFromEveryReading) {
  for (const unsigned seed : {125u, 348u}) {
    SCOPED_TRACE(seed);
    const GreyImage image = scattered_squares(seed, 600);
    EXPECT_THAT(read_zxing(image), ::testing::IsEmpty());
    EXPECT_THAT(read_zxing(image, {}, Threshold::fixed), ::testing::IsEmpty());
    EXPECT_THAT(invitations_in(image), ::testing::IsEmpty());
  }
}

}  // namespace
}  // namespace tieba
