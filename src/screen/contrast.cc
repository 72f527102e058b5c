#include "screen/contrast.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tieba {

namespace {

// Sums of the pixels above and to the left of each corner of the raster:
// (width + 1) × (height + 1); 2048² pixels of 255 fit in 32 bits.
std::vector<std::uint32_t> summed_area(const GreyImage& image) {
  const std::size_t stride = std::size_t(image.width) + 1;
  std::vector<std::uint32_t> sums(stride * (image.height + 1));
  for (int y = 0; y < image.height; ++y) {
    std::uint32_t row = 0;
    const std::uint8_t* pixels = image.pixels.data() + std::size_t(y) * image.width;
    for (int x = 0; x < image.width; ++x) {
      row += pixels[x];
      sums[(y + 1) * stride + x + 1] = sums[y * stride + x + 1] + row;
    }
  }
  return sums;
}

}  // namespace

GreyImage locally_normalised(const GreyImage& image, int radius, int gain) {
  GreyImage out{image.width, image.height, std::vector<std::uint8_t>(image.pixels.size())};
  const std::vector<std::uint32_t> sums = summed_area(image);
  const std::size_t stride = std::size_t(image.width) + 1;
  for (int y = 0; y < image.height; ++y) {
    const int top = std::max(0, y - radius), bottom = std::min(image.height, y + radius + 1);
    for (int x = 0; x < image.width; ++x) {
      const int left = std::max(0, x - radius), right = std::min(image.width, x + radius + 1);
      const std::uint32_t sum = sums[bottom * stride + right] - sums[top * stride + right] -
                                sums[bottom * stride + left] + sums[top * stride + left];
      const int area = (right - left) * (bottom - top);
      const int mean = std::max<int>(16, int(sum / std::uint32_t(area)));
      const std::size_t at = std::size_t(y) * image.width + x;
      const int p = image.pixels[at];
      out.pixels[at] = std::uint8_t(std::clamp(128 + gain * 128 * (p - mean) / mean, 0, 255));
    }
  }
  return out;
}

GreyImage thresholded(const GreyImage& image) {
  GreyImage out = image;
  for (std::uint8_t& p : out.pixels) p = p < 128 ? 0 : 255;
  return out;
}

}  // namespace tieba
