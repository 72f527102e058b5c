// The per-format decoders behind decode_grey, and what they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/decode.h"

namespace tieba {

GreyImage decode_jpeg(std::string_view body);
GreyImage decode_png(std::string_view body);
GreyImage decode_gif(std::string_view body);
GreyImage decode_webp(std::string_view body);
GreyImage decode_bmp(std::string_view body);

[[noreturn]] void undecodable(std::string_view format, std::string_view why);

// Throws Failure for an empty picture and for one above max_picture_pixels.
void check_picture_size(long long width, long long height);

// The same, for one above max_decoded_pixels.
void check_decoded_size(long long width, long long height);

// Throws Failure when `bytes` of the picture's data, which `what` names,
// are above `bound`.
void check_decoded_bytes(long long bytes, long long bound, std::string_view what);

// A white raster of this size, checked against max_raster_pixels first.
GreyImage white_grey(long long width, long long height);

// The size a picture's raster takes: the picture's own, or, above
// max_raster_pixels, the largest of the same shape within it.
struct RasterSize {
  int width = 0;
  int height = 0;
};
RasterSize raster_size(long long width, long long height);

// The raster of a picture, built as its pixels come in, in any order, and
// shrunk on the way when the picture is larger than raster_size(): each
// pixel of the raster is the mean of the block of the picture's pixels
// that falls on it. Holds the raster and, when shrinking, a sum a pixel.
class ShrinkingRaster {
 public:
  // Refuses a picture above max_decoded_pixels.
  ShrinkingRaster(long long width, long long height);

  // Greys of `count` pixels of row y, at columns x, x + step, ...
  void add(long long y, const std::uint8_t* grey, long long count, long long x = 0,
           long long step = 1);

  // The raster; pixels never added are black.
  GreyImage finish();

 private:
  GreyImage raster_;
  std::vector<std::uint32_t> column_;  // the raster's column of each of the picture's
  std::vector<std::uint32_t> row_;     // the raster's row of each of the picture's
  std::vector<std::uint32_t> sums_;    // when shrinking
};

// Luma as 8-bit greyscale conversions usually weigh it (0.299, 0.587, 0.114).
inline std::uint8_t grey_of(unsigned r, unsigned g, unsigned b) {
  return static_cast<std::uint8_t>((r * 19595 + g * 38470 + b * 7471 + 0x8000) >> 16);
}

// The colour laid onto white by its alpha, then turned grey.
inline std::uint8_t grey_on_white(unsigned r, unsigned g, unsigned b, unsigned a) {
  return static_cast<std::uint8_t>((grey_of(r, g, b) * a + 255 * (255 - a) + 127) / 255);
}

// `count` pixels of 4 bytes (R, G, B, A) into `out`.
void rgba_to_grey(const std::uint8_t* rgba, std::size_t count, std::uint8_t* out);

}  // namespace tieba
