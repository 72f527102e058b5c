// The raster bounds and the raster a decoder builds row by row.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/errors.h"
#include "screen/decoders.h"

namespace tieba {

namespace {

void check_pixels(long long width, long long height, long long bound,
                  long long side = std::numeric_limits<long long>::max()) {
  if (width <= 0 || height <= 0) throw Failure("图片尺寸为零，无法解码");
  // Dividing the bound instead of multiplying the sides cannot overflow, and in whole numbers it
  // refuses exactly what width * height > bound would: for 13380 × 13380, 178956970 / 13380 is
  // 13374, below the width. The zero test above has to come first, as this divides by height.
  if (width > bound / height || width > side || height > side) {
    throw Failure("图片像素过多（" + std::to_string(width) + "×" + std::to_string(height) +
                  "），不予解码");
  }
}

// For each of `from` places, the one of `to` it falls in.
std::vector<std::uint32_t> spread(long long from, long long to) {
  std::vector<std::uint32_t> map(static_cast<std::size_t>(from));
  // When `to` is no larger than `from`, the places rise in order and no target is left out: 5 onto
  // 3 gives 0, 0, 1, 1, 2. Equal lengths map each place to itself.
  for (long long i = 0; i < from; ++i) map[i] = static_cast<std::uint32_t>(i * to / from);
  return map;
}

}  // namespace

void check_picture_size(long long width, long long height) {
  check_pixels(width, height, max_picture_pixels);
}

void check_decoded_size(long long width, long long height) {
  check_pixels(width, height, max_decoded_pixels, max_decoded_side);
}

void check_decoded_bytes(long long bytes, long long bound, std::string_view what) {
  if (bytes > bound) {
    throw Failure("图片数据过多（" + std::string(what) + std::to_string(bytes) +
                  " 字节），不予解码");
  }
}

GreyImage white_grey(long long width, long long height) {
  check_pixels(width, height, max_raster_pixels);
  GreyImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.assign(static_cast<std::size_t>(width * height), 255);
  return image;
}

RasterSize raster_size(long long width, long long height) {
  if (width * height <= max_raster_pixels) {
    return {static_cast<int>(width), static_cast<int>(height)};
  }
  const double scale = std::sqrt(double(max_raster_pixels) / double(width * height));
  const long long h = std::max(1LL, static_cast<long long>(height * scale));
  // The cap of max_raster_pixels / h keeps w * h within the bound even when h was lifted to 1 or
  // the floating-point scale came out a little high.
  const long long w = std::min(
      {width, std::max(1LL, static_cast<long long>(width * scale)), max_raster_pixels / h});
  return {static_cast<int>(w), static_cast<int>(h)};
}

ShrinkingRaster::ShrinkingRaster(long long width, long long height) {
  check_decoded_size(width, height);
  const RasterSize size = raster_size(width, height);
  raster_.width = size.width;
  raster_.height = size.height;
  raster_.pixels.assign(std::size_t(size.width) * size.height, 0);
  column_ = spread(width, size.width);
  row_ = spread(height, size.height);
  // Empty sums_ tells add and finish that the picture keeps its size and its pixels go straight
  // into raster_.
  if (size.width != width || size.height != height) sums_.assign(raster_.pixels.size(), 0);
}

// Rows and passes may come in any order, but each pixel must come exactly once: finish divides by
// the pixels a block should hold, not by those it got.
void ShrinkingRaster::add(long long y, const std::uint8_t* grey, long long count, long long x,
                          long long step) {
  const std::size_t base = std::size_t{row_[y]} * raster_.width;
  if (sums_.empty()) {
    std::uint8_t* out = raster_.pixels.data() + base;
    for (long long i = 0; i < count; ++i, x += step) out[x] = grey[i];
    return;
  }
  std::uint32_t* sums = sums_.data() + base;
  // 32 bits are enough: even 16777216 pixels of 255, the most that are let through, add up to
  // 4278190080.
  for (long long i = 0; i < count; ++i, x += step) sums[column_[x]] += grey[i];
}

GreyImage ShrinkingRaster::finish() {
  if (sums_.empty()) return std::move(raster_);
  // How many of the picture's columns and rows fall on each of the raster's.
  std::vector<std::uint32_t> columns(raster_.width), rows(raster_.height);
  for (std::uint32_t c : column_) ++columns[c];
  for (std::uint32_t r : row_) ++rows[r];
  for (int y = 0; y < raster_.height; ++y) {
    for (int x = 0; x < raster_.width; ++x) {
      const std::size_t i = std::size_t(y) * raster_.width + x;
      const std::uint32_t block = columns[x] * rows[y];
      // Adding half the block rounds half up: a sum of 4v + 2 over 4 pixels gives v + 1. The block
      // is never 0, as spread reaches each column and row.
      raster_.pixels[i] = static_cast<std::uint8_t>((sums_[i] + block / 2) / block);
    }
  }
  sums_ = {};
  return std::move(raster_);
}

}  // namespace tieba
