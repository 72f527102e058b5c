#include "screen/sharpen.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "screen/pixel_loop.h"

namespace tieba {

namespace {

// The inner loops run over blocks of this many pixels, a whole number of
// vector registers, and end in a plain loop for the rest of the row: then
// even the compiler's cheapest vectoriser setting takes them.
constexpr int lanes = 16;

const std::uint8_t* row_at(const GreyImage& image, int y) {
  return image.pixels.data() + std::size_t(y) * image.width;
}

// out[x] = the sum of weights[k] * rows[k][x] over the 2 * Radius + 1 taps,
// in 256ths, rounded; the sums stay below 256 * 256. All taps are added in
// one pass, the number of taps known to the compiler, and the two taps of
// one weight together: a Gaussian is symmetric.
template <int Radius>
TIEBA_PIXEL_LOOP void weighted_taps(std::uint8_t* __restrict out, const std::uint8_t* const* rows,
                                    const std::uint16_t* weights, int count) {
  std::array<const std::uint8_t*, 2 * Radius + 1> from;
  std::array<std::uint16_t, Radius + 1> weight;
  for (int k = 0; k <= 2 * Radius; ++k) from[k] = rows[k];
  for (int k = 0; k <= Radius; ++k) weight[k] = weights[k];
  for (int x = 0; x < count; ++x) {
    std::uint16_t sum = std::uint16_t(128 + weight[Radius] * from[Radius][x]);
    for (int k = 0; k < Radius; ++k) {
      sum += std::uint16_t(weight[k] * (from[k][x] + from[2 * Radius - k][x]));
    }
    out[x] = std::uint8_t(sum >> 8);
  }
}

using Taps = void (*)(std::uint8_t*, const std::uint8_t* const*, const std::uint16_t*, int);

template <int... Radius>
constexpr std::array<Taps, sizeof...(Radius)> taps_of(std::integer_sequence<int, Radius...>) {
  return {&weighted_taps<Radius>...};
}

// weighted_taps for each radius a kernel may have.
Taps taps_for(int radius) {
  static constexpr auto table = taps_of(std::make_integer_sequence<int, 8>{});
  return table[radius];
}

// out[x] = clamp(p + amount * (p - blur)) for p = row[x].
TIEBA_PIXEL_LOOP void sharpen_line(std::uint8_t* __restrict out, const std::uint8_t* __restrict row,
                                   const std::uint8_t* __restrict blur, int amount, int count) {
  const std::int16_t a = std::int16_t(amount);
  auto one = [a](std::uint8_t p, std::uint8_t b) {
    const std::int16_t v = std::int16_t(p + a * std::int16_t(p - b));
    return std::uint8_t(std::clamp<std::int16_t>(v, 0, 255));
  };
  int x = 0;
  for (; x + lanes <= count; x += lanes) {
    for (int i = 0; i < lanes; ++i) out[x + i] = one(row[x + i], blur[x + i]);
  }
  for (; x < count; ++x) out[x] = one(row[x], blur[x]);
}

// Calls take_row(y, blurred) for each row in turn: down the columns, then
// along the row, each pass rounded to whole greys.
template <typename TakeRow>
void for_each_blurred_row(const GreyImage& image, const BlurKernel& kernel, TakeRow take_row) {
  const int width = image.width, height = image.height, radius = kernel.radius;
  const int taps = 2 * radius + 1;
  const Taps weigh = taps_for(radius);
  std::vector<std::uint8_t> line(std::size_t(width) + 2 * radius), blurred(width);
  std::uint8_t* column_blur = line.data() + radius;
  std::array<const std::uint8_t*, 15> rows{}, along{};
  for (int k = 0; k < taps; ++k) along[k] = line.data() + k;
  for (int y = 0; y < height; ++y) {
    for (int k = 0; k < taps; ++k)
      rows[k] = row_at(image, std::clamp(y + k - radius, 0, height - 1));
    weigh(column_blur, rows.data(), kernel.weights.data(), width);
    std::fill(line.begin(), line.begin() + radius, column_blur[0]);
    std::fill(line.end() - radius, line.end(), column_blur[width - 1]);
    weigh(blurred.data(), along.data(), kernel.weights.data(), width);
    take_row(y, blurred.data());
  }
}

GreyImage blank_like(int width, int height) {
  GreyImage out{width, height, {}};
  out.pixels.resize(std::size_t(width) * height);
  return out;
}

}  // namespace

GreyImage blurred(const GreyImage& image, const BlurKernel& kernel) {
  GreyImage out = blank_like(image.width, image.height);
  if (out.pixels.empty()) return out;
  for_each_blurred_row(image, kernel, [&](int y, const std::uint8_t* row) {
    std::copy(row, row + image.width, out.pixels.data() + std::size_t(y) * image.width);
  });
  return out;
}

GreyImage unsharp_masked(const GreyImage& image, const BlurKernel& kernel, int amount) {
  GreyImage out = blank_like(image.width, image.height);
  if (out.pixels.empty()) return out;
  for_each_blurred_row(image, kernel, [&](int y, const std::uint8_t* blur) {
    sharpen_line(out.pixels.data() + std::size_t(y) * image.width, row_at(image, y), blur, amount,
                 image.width);
  });
  return out;
}

GreyImage cropped(const GreyImage& image, Region region) {
  const int x0 = std::clamp(region.x, 0, image.width), y0 = std::clamp(region.y, 0, image.height);
  const int x1 = std::clamp(region.x + region.width, x0, image.width);
  const int y1 = std::clamp(region.y + region.height, y0, image.height);
  GreyImage out = blank_like(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y) {
    std::copy(row_at(image, y) + x0, row_at(image, y) + x1,
              out.pixels.data() + std::size_t(y - y0) * out.width);
  }
  return out;
}

// Output pixel 2i lies a quarter pixel before source pixel i, and 2i + 1 a
// quarter after: weights 1/4 and 3/4 each way, 1/16 to 9/16 in the plane.
GreyImage enlarged_twice(const GreyImage& image) {
  const int width = image.width, height = image.height;
  GreyImage out = blank_like(2 * width, 2 * height);
  if (out.pixels.empty()) return out;
  for (int y = 0; y < 2 * height; ++y) {
    const int sy = y / 2, ty = std::clamp(y % 2 ? sy + 1 : sy - 1, 0, height - 1);
    const std::uint8_t* a = row_at(image, sy);
    const std::uint8_t* b = row_at(image, ty);
    std::uint8_t* o = out.pixels.data() + std::size_t(y) * out.width;
    for (int x = 0; x < 2 * width; ++x) {
      const int sx = x / 2, tx = std::clamp(x % 2 ? sx + 1 : sx - 1, 0, width - 1);
      const int sum = 9 * a[sx] + 3 * a[tx] + 3 * b[sx] + b[tx];
      o[x] = std::uint8_t((sum + 8) >> 4);
    }
  }
  return out;
}

int shrink_factor(const GreyImage& image, long long max_pixels) {
  const long long pixels = static_cast<long long>(image.width) * image.height;
  int factor = 1;
  while (pixels > max_pixels * factor * factor) ++factor;
  return factor;
}

namespace {

// One row of the shrunk raster from the sums down its columns: Factor
// columns a pixel, or `factor` when Factor is 0.
template <int Factor>
TIEBA_PIXEL_LOOP void sum_across(std::uint8_t* __restrict out,
                                 const std::uint32_t* __restrict columns, int width, int factor,
                                 std::uint64_t reciprocal, bool exact) {
  const int f = Factor > 0 ? Factor : factor;
  const std::uint32_t area = std::uint32_t(f) * f;
  for (int x = 0; x < width; ++x) {
    std::uint32_t sum = area / 2;
    for (int dx = 0; dx < f; ++dx) sum += columns[std::size_t(x) * f + dx];
    out[x] = std::uint8_t(exact ? (sum * reciprocal) >> 32 : sum / area);
  }
}

// columns[x] += row[x] for each column.
TIEBA_PIXEL_LOOP void add_row(std::uint32_t* __restrict columns, const std::uint8_t* __restrict row,
                              std::size_t count) {
  for (std::size_t x = 0; x < count; ++x) columns[x] += row[x];
}

TIEBA_PIXEL_LOOP void invert_line(std::uint8_t* pixels, std::size_t count) {
  for (std::size_t x = 0; x < count; ++x) pixels[x] = std::uint8_t(255 - pixels[x]);
}

}  // namespace

// Rows are summed down first, then across; the rounded division is a
// multiplication by a reciprocal that is exact for sums below 2^32 / area.
GreyImage shrunk(const GreyImage& image, int factor) {
  if (factor <= 1) return image;
  GreyImage out = blank_like(image.width / factor, image.height / factor);
  std::vector<std::uint32_t> columns(std::size_t(out.width) * factor);
  const std::uint32_t area = std::uint32_t(factor) * factor;
  const std::uint64_t reciprocal = ((std::uint64_t{1} << 32) + area - 1) / area;
  const bool exact = factor <= 64;
  const auto across = factor == 2   ? &sum_across<2>
                      : factor == 3 ? &sum_across<3>
                      : factor == 4 ? &sum_across<4>
                                    : &sum_across<0>;
  for (int y = 0; y < out.height; ++y) {
    std::fill(columns.begin(), columns.end(), 0);
    for (int dy = 0; dy < factor; ++dy) {
      add_row(columns.data(), row_at(image, y * factor + dy), columns.size());
    }
    across(out.pixels.data() + std::size_t(y) * out.width, columns.data(), out.width, factor,
           reciprocal, exact);
  }
  return out;
}

GreyImage inverted(const GreyImage& image) {
  GreyImage out = image;
  invert_line(out.pixels.data(), out.pixels.size());
  return out;
}

}  // namespace tieba
