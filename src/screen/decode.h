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

// Bounds on the work of one picture, whatever its bytes, so that decoding
// and reading it stay within about a second of processor time and 128 MiB
// (stage.h bounds the readings after ZBar's).
//
// JPEGs, and GIFs whose logical screen is larger, above this many pixels
// are refused before any pixel buffer is made.
inline constexpr long long max_picture_pixels = 178956970;

// No raster is larger than this (2048²): a JPEG is decoded scaled down by
// n/8 to fit; a PNG, GIF frame, WebP or BMP above it is shrunk while it is
// decoded, row by row (WebP by the library's own scaling), to the largest
// raster of its shape within it. A GIF's raster is its first frame within
// the logical screen, however large the screen.
inline constexpr long long max_raster_pixels = 4194304;

// PNG, GIF, WebP and BMP pictures above this many pixels (4096², or
// 1080 × 15534) are refused from their header as bombs. Each of their
// pixels passes through the decoder, so that their time grows with the
// picture, not with the raster: at the bound a photo-like PNG takes about
// a quarter of a second to decode; and a lossless WebP, which the library
// holds whole at 4 bytes a pixel, needs 64 MiB. Banners and long
// screenshots are well within it.
inline constexpr long long max_decoded_pixels = 16777216;
// Nor is a side longer than this, GIF's own limit.
inline constexpr long long max_decoded_side = 65535;
// Where a format's decoding time grows with its bytes more than with its
// pixels, those bytes are bounded too. A PNG whose rows, as stored, hold
// more than this many bytes is refused: inflating and unfiltering them take
// most of its time, about 0.4 s at the bound for noise, where an 8-bit RGBA
// picture meets max_decoded_pixels and a 16-bit one is 2896².
inline constexpr long long max_png_bytes = 64LL << 20;
// So is a lossy WebP whose compressed picture (its VP8 chunk) is larger than
// this: the decoder takes about 0.05 s a MiB of it, and noise of 4096² at
// quality 90 has 13 MiB, a noisy photo-like picture of that size 3.3 MiB.
// Its transparency, and a lossless WebP, decode fast.
inline constexpr long long max_webp_lossy_bytes = 6LL << 20;

// A JPEG is refused as damaged when it has more scans than this (as
// libjpeg-turbo's TurboJPEG API treats it), when its scans together cover
// more blocks than this (about half a second of decoding; a 32-megapixel
// progressive photo takes a tenth of it), or when the library needs more
// memory than this (the coefficients of a progressive picture of about 32
// megapixels in 4:2:0, or 16 in 4:4:4).
inline constexpr int max_jpeg_scans = 500;
inline constexpr long long max_jpeg_scan_blocks = 50000000;
inline constexpr long max_jpeg_memory = 96L << 20;

// Throws Failure when the body is not a picture it can decode completely
// within those bounds.
GreyImage decode_grey(std::string_view body);

}  // namespace tieba
