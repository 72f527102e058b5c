// Arbitrary bodies through the decoders: a Failure is the expected answer
// to garbage; anything else (a crash, a sanitizer report, another
// exception) is a fault. Seeds are a few small pictures of every format,
// and a few of few bytes just larger than the raster.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/errors.h"
#include "screen/decode.h"
#include "testing/fuzz_seeds.h"
#include "testing/pictures/pictures.h"

namespace {

namespace t = tieba::testing;

t::Picture chart(int width, int height, bool transparent) {
  t::Picture picture = t::blank_picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto v = static_cast<std::uint8_t>((x * 37 + y * 91) & 0xFF);
      t::set_pixel(picture, x, y, v, 255 - v, (x ^ y) * 16, transparent && (x + y) % 3 ? v : 255);
    }
  }
  return picture;
}

t::Seeds make_seeds() {
  const t::Picture plain = chart(13, 7, false), clear = chart(9, 11, true);
  return {
      {"seed.jpg", t::encode_jpeg(plain)},
      {"seed-progressive.jpg", t::encode_jpeg(plain, 75, true)},
      {"seed.png", t::encode_png(plain, false)},
      {"seed-alpha.png", t::encode_png(clear, true)},
      {"seed.gif", t::encode_gif(plain)},
      {"seed-interlaced.gif", t::encode_gif(clear, true)},
      {"seed.webp", t::encode_webp(plain, false)},
      {"seed-lossless.webp", t::encode_webp(clear, true)},
      {"seed-8.bmp", t::encode_bmp(plain, 8)},
      {"seed-24.bmp", t::encode_bmp(plain, 24, true)},
      {"seed-32.bmp", t::encode_bmp(clear, 32)},
      {"seed-flat.jpg", t::flat_jpeg(40, 24)},
      {"seed-flat-progressive.jpg", t::flat_progressive_jpeg(64, 48, 3)},
      {"seed-flat.png", t::flat_png(33, 17)},
      {"seed-flat.webp", t::flat_webp(30, 20)},
      {"seed-on-screen.gif", t::encode_gif_on_screen(plain, 40, 30, 5, 6)},
      // Just above the raster bound, so that the pixels are shrunk as they
      // come in.
      {"seed-shrunk.png", t::flat_png(4097, 1025)},
      {"seed-shrunk.webp", t::flat_webp(4097, 1025)},
      {"seed-shrunk.gif", t::encode_gif(t::blank_picture(2100, 2100, 90), true)},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  t::seed_empty_corpora(*argc, *argv, make_seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const tieba::GreyImage image =
        tieba::decode_grey(std::string_view(reinterpret_cast<const char*>(data), size));
    if (image.pixels.size() != std::size_t(image.width) * image.height) __builtin_trap();
  } catch (const tieba::Failure&) {
  }
  return 0;
}
