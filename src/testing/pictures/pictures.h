// Pictures for tests and benchmarks: QR codes from libqrencode set into a
// noisy photo-like ground, and encoders for every format the screening
// reads (JPEG, PNG and WebP through their libraries, GIF through giflib,
// BMP by hand).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tieba::testing {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, row by row
};

Picture blank_picture(int width, int height, std::uint8_t grey = 255, std::uint8_t alpha = 255);
void set_pixel(Picture& picture, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
               std::uint8_t a = 255);

// One QR code (8-bit mode, level M) per data string, side by side with
// their quiet zones on a noisy coloured ground twice the size, scaled down
// to width × height. The data goes in byte for byte.
Picture qr_picture(const std::vector<std::string>& data, int width = 580, int height = 776);

// One QR code of `data` centred on (centre_x, centre_y), `module` pixels a
// module, on a white quiet zone of four modules; what falls outside the
// picture is left out.
void draw_qr_code(Picture& picture, const std::string& data, int centre_x, int centre_y,
                  int module);

// Dark modules on a fully transparent ground whose colour is black too: the
// code shows only when transparency is laid onto white.
Picture transparent_qr_picture(const std::string& data, int width = 580);

std::string encode_jpeg(const Picture& picture, int quality = 75, bool progressive = false);
// A JPEG that encode_jpeg made, back in RGB (alpha 255).
Picture decode_jpeg_rgb(const std::string& jpeg);
// Resampled to width × height: each output pixel averages the input pixels
// it covers along an axis that shrinks, and lies bilinearly between them
// along one that grows.
Picture resized(const Picture& picture, int width, int height);

std::string encode_png(const Picture& picture, bool alpha);
// 255 greys; pixels with alpha below 128 take the transparent index, whose
// colour is black.
std::string encode_gif(const Picture& picture, bool interlaced = false);
// The picture as the one frame, at (left, top), of a logical screen of
// screen_width × screen_height.
std::string encode_gif_on_screen(const Picture& picture, int screen_width, int screen_height,
                                 int left = 0, int top = 0);
std::string encode_webp(const Picture& picture, bool lossless);
// bits: 8 (grey palette), 24, or 32 (colour and alpha masks).
std::string encode_bmp(const Picture& picture, int bits, bool top_down = false);

// Large flat pictures in few bytes, written without ever holding their
// pixels: what a hostile or careless poster can send.
// White, 1 bit a pixel, compressed by libpng row by row.
std::string flat_png(int width, int height);
// White lossless WebP: every prefix code has a single symbol, so the pixels
// take no bits at all.
std::string flat_webp(int width, int height);
// Mid-grey greyscale baseline JPEG, 2 bits a block.
std::string flat_jpeg(int width, int height);
// Mid-grey greyscale progressive JPEG: its DC scan, then its first AC scan
// `ac_scans` times over (a repeat is a bogus progression, which the library
// only warns about).
std::string flat_progressive_jpeg(int width, int height, int ac_scans);

}  // namespace tieba::testing
