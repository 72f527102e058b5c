#include "screen/sharpen.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tieba {

namespace {

// The inner loops run over blocks of this many pixels, a whole number of
// vector registers, and end in a plain loop for the rest of the row: then
// even the compiler's cheapest vectoriser setting takes them.
constexpr int lanes = 16;

const std::uint8_t* row_at(const GreyImage& image, int y) {
  return image.pixels.data() + std::size_t(y) * image.width;
}

// sums[x] += weight * row[x]; the sums stay below 256 * 256.
void add_weighted(std::uint16_t* __restrict sums, const std::uint8_t* __restrict row,
                  std::uint16_t weight, int count) {
  int x = 0;
  for (; x + lanes <= count; x += lanes) {
    for (int i = 0; i < lanes; ++i) sums[x + i] += std::uint16_t(weight * row[x + i]);
  }
  for (; x < count; ++x) sums[x] += std::uint16_t(weight * row[x]);
}

// out[x] = sums[x] / 256, rounded.
void rounded_256ths(std::uint8_t* __restrict out, const std::uint16_t* __restrict sums, int count) {
  int x = 0;
  for (; x + lanes <= count; x += lanes) {
    for (int i = 0; i < lanes; ++i) out[x + i] = std::uint8_t((sums[x + i] + 128) >> 8);
  }
  for (; x < count; ++x) out[x] = std::uint8_t((sums[x] + 128) >> 8);
}

// out[x] = clamp(p + amount * (p - blur)) for p = row[x].
void sharpen_line(std::uint8_t* __restrict out, const std::uint8_t* __restrict row,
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
// along the row, each pass in 16-bit sums rounded to whole greys.
template <typename TakeRow>
void for_each_blurred_row(const GreyImage& image, const BlurKernel& kernel, TakeRow take_row) {
  const int width = image.width, height = image.height, radius = kernel.radius;
  const int taps = 2 * radius + 1;
  std::vector<std::uint16_t> sums(width);
  std::vector<std::uint8_t> line(std::size_t(width) + 2 * radius), blurred(width);
  std::uint8_t* column_blur = line.data() + radius;
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int k = 0; k < taps; ++k) {
      const int from = std::clamp(y + k - radius, 0, height - 1);
      add_weighted(sums.data(), row_at(image, from), kernel.weights[k], width);
    }
    rounded_256ths(column_blur, sums.data(), width);
    std::fill(line.begin(), line.begin() + radius, column_blur[0]);
    std::fill(line.end() - radius, line.end(), column_blur[width - 1]);
    std::fill(sums.begin(), sums.end(), 0);
    for (int k = 0; k < taps; ++k)
      add_weighted(sums.data(), line.data() + k, kernel.weights[k], width);
    rounded_256ths(blurred.data(), sums.data(), width);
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

// Rows are summed down first, then across; the rounded division is a
// multiplication by a reciprocal that is exact for sums below 2^32 / area.
GreyImage shrunk(const GreyImage& image, int factor) {
  if (factor <= 1) return image;
  GreyImage out = blank_like(image.width / factor, image.height / factor);
  std::vector<std::uint32_t> columns(std::size_t(out.width) * factor);
  const std::uint32_t area = std::uint32_t(factor) * factor;
  const std::uint64_t reciprocal = ((std::uint64_t{1} << 32) + area - 1) / area;
  const bool exact = factor <= 64;
  for (int y = 0; y < out.height; ++y) {
    std::fill(columns.begin(), columns.end(), 0);
    for (int dy = 0; dy < factor; ++dy) {
      const std::uint8_t* row = row_at(image, y * factor + dy);
      for (std::size_t x = 0; x < columns.size(); ++x) columns[x] += row[x];
    }
    std::uint8_t* o = out.pixels.data() + std::size_t(y) * out.width;
    for (int x = 0; x < out.width; ++x) {
      std::uint32_t sum = area / 2;
      for (int dx = 0; dx < factor; ++dx) sum += columns[std::size_t(x) * factor + dx];
      o[x] = std::uint8_t(exact ? (sum * reciprocal) >> 32 : sum / area);
    }
  }
  return out;
}

}  // namespace tieba
