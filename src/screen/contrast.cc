#include "screen/contrast.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/pixel_loop.h"

namespace tieba {

namespace {

// columns[x] += add[x] - take[x]: the sums down the columns, moved a row.
TIEBA_PIXEL_LOOP void move_columns(std::uint32_t* __restrict columns,
                                   const std::uint8_t* __restrict add,
                                   const std::uint8_t* __restrict take, std::size_t count) {
  for (std::size_t x = 0; x < count; ++x) columns[x] += add[x] - take[x];
}

TIEBA_PIXEL_LOOP void add_columns(std::uint32_t* __restrict columns,
                                  const std::uint8_t* __restrict add, std::size_t count) {
  for (std::size_t x = 0; x < count; ++x) columns[x] += add[x];
}

TIEBA_PIXEL_LOOP void take_columns(std::uint32_t* __restrict columns,
                                   const std::uint8_t* __restrict take, std::size_t count) {
  for (std::size_t x = 0; x < count; ++x) columns[x] -= take[x];
}

// n / d for every n below 2^31, by one multiplication: m is 2^shift / d
// rounded up, and its error times n stays below 2^shift.
class Divider {
 public:
  explicit Divider(std::uint32_t d) : shift_(32 + std::bit_width(d - 1)) {
    multiplier_ = ((std::uint64_t{1} << shift_) + d - 1) / d;
  }
  std::uint32_t operator()(std::uint32_t n) const {
    return static_cast<std::uint32_t>((n * multiplier_) >> shift_);
  }

 private:
  int shift_;
  std::uint64_t multiplier_;
};

constexpr int least_mean = 16;

// The normalised grey of every pixel p and mean m: 128 + gain · 128 ·
// (p − m) / m, clamped, at [(m − least_mean) · 256 + p].
const std::vector<std::uint8_t>& normalised_greys(int gain) {
  static thread_local int made_for = -1;
  static thread_local std::vector<std::uint8_t> greys;
  if (made_for != gain) {
    greys.resize((256 - least_mean) * 256);
    for (int m = least_mean; m < 256; ++m) {
      for (int p = 0; p < 256; ++p) {
        greys[(m - least_mean) * 256 + p] =
            std::uint8_t(std::clamp(128 + gain * 128 * (p - m) / m, 0, 255));
      }
    }
    made_for = gain;
  }
  return greys;
}

}  // namespace

// The window's sums come from the sums down each column over its rows,
// moved a row at a time, and their running sum along the row; the sums are
// those of the whole window, whichever way they are added.
GreyImage locally_normalised(const GreyImage& image, int radius, int gain) {
  GreyImage out{image.width, image.height, std::vector<std::uint8_t>(image.pixels.size())};
  const std::vector<std::uint8_t>& greys = normalised_greys(gain);
  const std::size_t width = std::size_t(image.width);
  const auto row_at = [&](int y) { return image.pixels.data() + std::size_t(y) * width; };
  // Sums down the columns over the rows from `summed_top` to before
  // `summed_bottom`, and their running sums along the row: along[x] is the
  // sum of columns[0] to columns[x - 1].
  std::vector<std::uint32_t> columns(width), along(width + 1);
  int summed_top = 0, summed_bottom = 0;
  // Columns whose window lies wholly in the raster share one area a row.
  const int inner_left = std::min(radius, image.width);
  const int inner_right = std::max(inner_left, image.width - radius);
  for (int y = 0; y < image.height; ++y) {
    const int top = std::max(0, y - radius), bottom = std::min(image.height, y + radius + 1);
    while (summed_bottom + 1 < bottom) add_columns(columns.data(), row_at(summed_bottom++), width);
    if (summed_bottom < bottom && summed_top < top) {
      move_columns(columns.data(), row_at(summed_bottom++), row_at(summed_top++), width);
    } else if (summed_bottom < bottom) {
      add_columns(columns.data(), row_at(summed_bottom++), width);
    } else if (summed_top < top) {
      take_columns(columns.data(), row_at(summed_top++), width);
    }
    for (std::size_t x = 0; x < width; ++x) along[x + 1] = along[x] + columns[x];
    const std::uint8_t* in = row_at(y);
    std::uint8_t* to = out.pixels.data() + std::size_t(y) * width;
    auto normalise = [&](int x, std::uint32_t mean) {
      const std::uint32_t m = std::max<std::uint32_t>(least_mean, mean);
      to[x] = greys[(m - least_mean) * 256 + in[x]];
    };
    auto window_sum = [&](int left, int right) { return along[right] - along[left]; };
    const int rows = bottom - top;
    for (int x = 0; x < image.width; ++x) {
      if (x == inner_left && x < inner_right) {
        const Divider by_area(std::uint32_t((2 * radius + 1) * rows));
        for (; x < inner_right; ++x) normalise(x, by_area(window_sum(x - radius, x + radius + 1)));
        if (x == image.width) break;
      }
      const int left = std::max(0, x - radius), right = std::min(image.width, x + radius + 1);
      normalise(x, window_sum(left, right) / std::uint32_t((right - left) * rows));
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
