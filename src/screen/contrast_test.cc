#include "screen/contrast.h"

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "gtest/gtest.h"

namespace tieba {
namespace {

GreyImage filled(int width, int height, std::uint8_t grey) {
  return {width, height, std::vector<std::uint8_t>(std::size_t(width) * height, grey)};
}

// The normalisation as written down: the mean over the window, pixel by pixel.
GreyImage naive_normalised(const GreyImage& image, int radius, int gain) {
  GreyImage out = image;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      long sum = 0, count = 0;
      for (int j = std::max(0, y - radius); j <= std::min(image.height - 1, y + radius); ++j) {
        for (int i = std::max(0, x - radius); i <= std::min(image.width - 1, x + radius); ++i) {
          sum += image.pixels[std::size_t(j) * image.width + i];
          ++count;
        }
      }
      const int mean = std::max<int>(16, int(sum / count));
      const int p = image.pixels[std::size_t(y) * image.width + x];
      out.pixels[std::size_t(y) * image.width + x] =
          std::uint8_t(std::clamp(128 + gain * 128 * (p - mean) / mean, 0, 255));
    }
  }
  return out;
}

TEST(ContrastTest, EveryPixelAgainstTheMeanOfTheWindowThatLiesInTheRaster) {
  std::mt19937 random(7);
  for (const auto& [width, height, radius] : std::vector<std::array<int, 3>>{
           {1, 1, 16}, {5, 3, 1}, {40, 9, 16}, {33, 33, 16}, {70, 50, 4}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height << " radius " << radius);
    GreyImage image = filled(width, height, 0);
    for (std::uint8_t& p : image.pixels) p = std::uint8_t(random() % 256);
    EXPECT_EQ(locally_normalised(image, radius, 3).pixels,
              naive_normalised(image, radius, 3).pixels);
  }
}

// A flat area stays flat: mid-grey, or black where it is darker than the
// floor of the mean, rather than noise blown up.
TEST(ContrastTest, FlatAreasStayFlat) {
  for (const auto& [grey, expected] : std::vector<std::pair<std::uint8_t, int>>{
           {0, 0}, {10, 0}, {16, 128}, {128, 128}, {255, 128}}) {
    SCOPED_TRACE(int(grey));
    const GreyImage out = locally_normalised(filled(20, 20, grey), 16, 3);
    EXPECT_TRUE(std::all_of(out.pixels.begin(), out.pixels.end(),
                            [&](std::uint8_t p) { return p == expected; }));
  }
}

// Blocks of 8 pixels alternating between two greys 20 apart, in light that
// falls to half across the raster: after the division, every dark block lies
// below mid-grey and every light one above it, 18 greys or more apart, in the
// shade (where they are 10 apart) as in the light.
TEST(ContrastTest, LowContrastInUnevenLightSpansTheGreys) {
  const int side = 160;
  GreyImage image = filled(side, side, 0);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool dark = (x / 8 + y / 8) % 2 == 0;
      const int light = 256 - 128 * x / side;  // 256 at the left, 128 at the right
      image.pixels[std::size_t(y) * side + x] = std::uint8_t((dark ? 150 : 170) * light / 256);
    }
  }
  const GreyImage out = locally_normalised(image, 16, 3);
  for (int y = 4; y < side; y += 8) {
    for (int x = 4; x < side; x += 8) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const int p = out.pixels[std::size_t(y) * side + x];
      if ((x / 8 + y / 8) % 2 == 0) {
        EXPECT_LT(p, 118);
      } else {
        EXPECT_GT(p, 136);
      }
    }
  }
}

TEST(ContrastTest, TheFixedThresholdSplitsAtMidGrey) {
  const GreyImage image{4, 1, {0, 127, 128, 255}};
  EXPECT_EQ(thresholded(image).pixels, (std::vector<std::uint8_t>{0, 0, 255, 255}));
}

}  // namespace
}  // namespace tieba
