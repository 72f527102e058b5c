// Decoding of a downloaded body into an 8-bit greyscale raster. The format
// is recognised from the first bytes: JPEG, PNG, GIF (first frame), WebP,
// BMP. Transparent pixels are laid onto white.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tieba {

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height, row by row
};

// Pictures above this many pixels are refused before any pixel buffer is made.
inline constexpr long long max_picture_pixels = 178956970;

// Throws Failure when the body is not a picture it can decode completely.
GreyImage decode_grey(std::string_view body);

}  // namespace tieba
