// The per-format decoders behind decode_grey, and what they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// The same, for one above max_raster_pixels.
void check_raster_size(long long width, long long height);

// A white raster of this size, checked against max_raster_pixels first.
GreyImage white_grey(long long width, long long height);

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
