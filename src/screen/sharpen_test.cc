/*
 * Checks the raster operations pixel by pixel against the same arithmetic written out plainly.
 * Seeded noise goes both to the function under test and to a reference that reads through pixel(),
 * which repeats the edges. The unsharp test takes its blur from naive_blur(), not blurred(), so an
 * error in blurred() cannot cancel itself out. Where an output changes size, its width and height
 * are asserted before its pixels are indexed.
 */
#include "screen/sharpen.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "gtest/gtest.h"

namespace tieba {
namespace {

// The standard fixes the sequence of mt19937 for a given seed, so a failing case shows the same
// pixels on every build; a standard distribution object would not promise that.
GreyImage noise(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  GreyImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
  for (std::uint8_t& p : image.pixels) p = std::uint8_t(random() % 256);
  return image;
}

// Clamping both coordinates is what repeats the edges: x = -2 reads column 0. The raster must hold
// at least one pixel, since std::clamp needs its lower bound to be no greater than its upper.
int pixel(const GreyImage& image, int x, int y) {
  x = std::clamp(x, 0, image.width - 1);
  y = std::clamp(y, 0, image.height - 1);
  return image.pixels[std::size_t(y) * image.width + x];
}

// The blur as written down: down each column, rounded, then along each row.
GreyImage naive_blur(const GreyImage& image, const BlurKernel& kernel) {
  const int r = kernel.radius;
  // Each pass writes to its own raster, so neither reads a pixel it has already replaced.
  GreyImage down = image, out = image;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int sum = 0;
      for (int j = -r; j <= r; ++j) sum += kernel.weights[j + r] * pixel(image, x, y + j);
      // Adding 128 rounds halves up. With weights that total 256 the sum is at most 255 · 256,
      // which gives 255, so the cast loses nothing.
      down.pixels[std::size_t(y) * image.width + x] = std::uint8_t((sum + 128) / 256);
    }
  }
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int sum = 0;
      for (int i = -r; i <= r; ++i) sum += kernel.weights[i + r] * pixel(down, x + i, y);
      out.pixels[std::size_t(y) * image.width + x] = std::uint8_t((sum + 128) / 256);
    }
  }
  return out;
}

// Sizes below, at and above the vector blocks of 16, and thinner than the kernel.
const std::vector<std::pair<int, int>> sizes{{1, 1}, {2, 9}, {15, 4}, {16, 16}, {17, 3}, {45, 38}};
const std::vector<const BlurKernel*> kernels{&gaussian_1, &gaussian_2, &gaussian_2_2};

TEST(SharpenTest, KernelsAreGaussiansInWhole256ths) {
  for (const auto& [kernel, sigma] : std::vector<std::pair<const BlurKernel*, double>>{
           {&gaussian_1, 1.0}, {&gaussian_2, 2.0}, {&gaussian_2_2, 2.2}}) {
    SCOPED_TRACE(sigma);
    EXPECT_EQ(kernel->radius, int(std::ceil(3 * sigma)));
    int total = 0;
    double variance = 0;
    for (int i = -kernel->radius; i <= kernel->radius; ++i) {
      const int w = kernel->weights[i + kernel->radius];
      EXPECT_EQ(w, kernel->weights[kernel->radius - i]);
      total += w;
      variance += w * i * i / 256.0;
    }
    EXPECT_EQ(total, 256);
    // Whole weights and the cut-off tails shift the deviation a little: gaussian_1 has a variance
    // of 254/256, so about 0.996 instead of 1.
    EXPECT_NEAR(std::sqrt(variance), sigma, 0.05);
  }
}

TEST(SharpenTest, BlurMatchesTheKernelDownThenAcrossRounded) {
  unsigned seed = 1;
  for (const BlurKernel* kernel : kernels) {
    for (const auto& [width, height] : sizes) {
      SCOPED_TRACE(::testing::Message() << width << "x" << height << " radius " << kernel->radius);
      const GreyImage image = noise(width, height, seed++);
      EXPECT_EQ(blurred(image, *kernel).pixels, naive_blur(image, *kernel).pixels);
    }
  }
}

TEST(SharpenTest, UnsharpMaskAddsTheDifferenceFromTheBlurClamped) {
  unsigned seed = 100;
  for (const BlurKernel* kernel : kernels) {
    for (int amount : {1, 3, 5}) {
      for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(::testing::Message() << width << "x" << height << " amount " << amount);
        const GreyImage image = noise(width, height, seed++);
        const GreyImage blur = naive_blur(image, *kernel);
        GreyImage expected = image;
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
          const int p = image.pixels[i];
          // The difference is taken in int, so it may be negative, and is clamped only after
          // scaling: 200 over a blur of 180 with amount 3 makes 260, stored as 255.
          expected.pixels[i] = std::uint8_t(std::clamp(p + amount * (p - blur.pixels[i]), 0, 255));
        }
        EXPECT_EQ(unsharp_masked(image, *kernel, amount).pixels, expected.pixels);
      }
    }
  }
}

TEST(SharpenTest, FlatRastersStayFlatAndEmptyOnesEmpty) {
  const GreyImage flat{20, 20, std::vector<std::uint8_t>(400, 77)};
  // Weights totalling 256 give back 77 exactly, even at the edges; the unsharp difference is then
  // 0, whatever the amount.
  EXPECT_EQ(blurred(flat, gaussian_2_2).pixels, flat.pixels);
  EXPECT_EQ(unsharp_masked(flat, gaussian_1, 5).pixels, flat.pixels);
  EXPECT_TRUE(unsharp_masked(GreyImage{}, gaussian_1, 3).pixels.empty());
  EXPECT_TRUE(enlarged_twice(GreyImage{}).pixels.empty());
}

TEST(SharpenTest, EnlargedIsBilinearBetweenPixelCentres) {
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(::testing::Message() << width << "x" << height);
    const GreyImage image = noise(width, height, unsigned(width * 100 + height));
    const GreyImage big = enlarged_twice(image);
    ASSERT_EQ(big.width, 2 * width);
    ASSERT_EQ(big.height, 2 * height);
    for (int y = 0; y < big.height; ++y) {
      for (int x = 0; x < big.width; ++x) {
        // Maps the centre of an output pixel into the source. x = 0 gives -0.25, so floor, not
        // truncation, must make x0 = -1 and fx = 0.75; pixel() then reads column 0 for both
        // neighbours.
        const double sx = (x + 0.5) / 2 - 0.5, sy = (y + 0.5) / 2 - 0.5;
        const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
        const double fx = sx - x0, fy = sy - y0;
        // The fractions are 0.25 or 0.75, so the value is a multiple of 1/16, exact in a double,
        // and halves round up without error.
        const double value =
            (pixel(image, x0, y0) * (1 - fx) + pixel(image, x0 + 1, y0) * fx) * (1 - fy) +
            (pixel(image, x0, y0 + 1) * (1 - fx) + pixel(image, x0 + 1, y0 + 1) * fx) * fy;
        ASSERT_EQ(big.pixels[std::size_t(y) * big.width + x], int(std::floor(value + 0.5)))
            << "at " << x << "," << y;
      }
    }
  }
}

TEST(SharpenTest, CroppedKeepsThePartInsideTheRaster) {
  const GreyImage image = noise(10, 8, 7);
  // Columns -3 to 2 and rows 5 to 14 are asked for; columns 0 to 2 and rows 5 to 7 exist, hence 3
  // × 3.
  const GreyImage part = cropped(image, {-3, 5, 6, 10});
  ASSERT_EQ(part.width, 3);
  ASSERT_EQ(part.height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(part.pixels[y * 3 + x], pixel(image, x, y + 5));
  }
  EXPECT_TRUE(cropped(image, {12, 0, 5, 5}).pixels.empty());
}

TEST(SharpenTest, ShrunkAveragesWholeBlocks) {
  const GreyImage image = noise(11, 7, 9);
  EXPECT_EQ(shrink_factor(image, 77), 1);
  // The raster has 77 pixels, one too many here. For a limit of 9, factor 2 still leaves 5 × 3 =
  // 15, while factor 3 leaves 3 × 2 = 6, partial blocks not counted.
  EXPECT_EQ(shrink_factor(image, 76), 2);
  EXPECT_EQ(shrink_factor(image, 9), 3);
  EXPECT_EQ(shrunk(image, 1).pixels, image.pixels);
  const GreyImage small = shrunk(image, 3);
  ASSERT_EQ(small.width, 3);
  ASSERT_EQ(small.height, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      int sum = 0;
      for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) sum += pixel(image, 3 * x + i, 3 * y + j);
      }
      // Adding 4 before dividing by 9 rounds to the nearest grey; a sum of whole greys cannot fall
      // halfway between two.
      EXPECT_EQ(small.pixels[y * 3 + x], (sum + 4) / 9);
    }
  }
}

}  // namespace
}  // namespace tieba
