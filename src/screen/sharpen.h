// Blurred, sharpened, cut-out, enlarged and shrunk copies of a greyscale
// raster, for reading codes that are blurred or small. The arithmetic is
// integer throughout, so that every build makes the same pixels.
#pragma once

#include <array>
#include <cstdint>

#include "screen/decode.h"

namespace tieba {

// A Gaussian of standard deviation σ sampled over radius ceil(3σ), in 256ths
// that add up to 256; symmetric, as the blur relies on.
struct BlurKernel {
  int radius = 0;
  std::array<std::uint16_t, 15> weights{};  // the first 2 * radius + 1 are used
};
inline constexpr BlurKernel gaussian_1{3, {1, 14, 62, 102, 62, 14, 1}};
inline constexpr BlurKernel gaussian_2{6, {1, 2, 7, 17, 31, 45, 50, 45, 31, 17, 7, 2, 1}};
inline constexpr BlurKernel gaussian_2_2{7, {0, 1, 4, 9, 18, 31, 42, 46, 42, 31, 18, 9, 4, 1, 0}};

// The kernel down the columns, then along the rows, edges repeated; each
// pass rounds to whole greys.
GreyImage blurred(const GreyImage& image, const BlurKernel& kernel);

// p + amount·(p − blurred(p)), clamped to 0..255.
GreyImage unsharp_masked(const GreyImage& image, const BlurKernel& kernel, int amount);

struct Sharpening {
  const BlurKernel* kernel = &gaussian_1;
  int amount = 1;
  friend bool operator==(const Sharpening&, const Sharpening&) = default;
};
inline GreyImage sharpened(const GreyImage& image, const Sharpening& how) {
  return unsharp_masked(image, *how.kernel, how.amount);
}

// Light and dark swapped: 255 − p.
GreyImage inverted(const GreyImage& image);

struct Region {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The pixels of `region` that lie in the raster.
GreyImage cropped(const GreyImage& image, Region region);

// Twice as wide and as high, bilinear between pixel centres, edges repeated.
GreyImage enlarged_twice(const GreyImage& image);

// The smallest whole factor by which a raster must shrink, along each side,
// to hold at most max_pixels.
int shrink_factor(const GreyImage& image, long long max_pixels);

// Each factor × factor block averaged into one pixel; the partial blocks at
// the right and bottom edges are left out.
GreyImage shrunk(const GreyImage& image, int factor);

}  // namespace tieba
