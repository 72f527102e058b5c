#include "testing/pictures/flood_pictures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>

namespace tieba::testing {

namespace {

// Whether the module at (u, v) of the tiling is dark: each pattern is dark
// 7 × 7, light 5 × 5 inside, dark 3 × 3 in the middle, `gap` light modules
// apart.
bool dark_module(int u, int v, int gap) {
  const int pitch = 7 + gap;
  const int i = ((u % pitch) + pitch) % pitch, j = ((v % pitch) + pitch) % pitch;
  if (i >= 7 || j >= 7) return false;
  const int ring = std::max(std::abs(i - 3), std::abs(j - 3));
  return ring != 2;
}

// The nine values ±amplitude, four of each and one 0, in an order of
// `random`'s: noise that sums to zero over a 3 × 3 block.
std::array<int, 9> zero_sum_noise(std::mt19937& random, int amplitude) {
  std::array<int, 9> noise{amplitude,  -amplitude, amplitude,  -amplitude, amplitude,
                           -amplitude, amplitude,  -amplitude, 0};
  for (int i = 8; i > 0; --i) std::swap(noise[i], noise[random() % (i + 1)]);
  return noise;
}

Picture layered_flood(const Flood& flood) {
  Flood clean = flood;
  clean.width = flood.width / 9;
  clean.height = flood.height / 9;
  clean.layered = false;
  const Picture shown = finder_flood(clean);
  Picture picture = blank_picture(flood.width, flood.height);
  std::mt19937 random(2048);
  // Block by block of 9 × 9, cell by cell of 3 × 3 within it.
  for (int by = 0; by < flood.height; by += 9) {
    for (int bx = 0; bx < flood.width; bx += 9) {
      const bool inside = bx / 9 < clean.width && by / 9 < clean.height;
      const int ground =
          inside && shown.rgba[(std::size_t(by / 9) * clean.width + bx / 9) * 4] < 128 ? 96 : 160;
      const std::array<int, 9> cells = zero_sum_noise(random, 60);
      for (int c = 0; c < 9; ++c) {
        const std::array<int, 9> pixels = zero_sum_noise(random, 34);
        for (int p = 0; p < 9; ++p) {
          const int x = bx + c % 3 * 3 + p % 3, y = by + c / 3 * 3 + p / 3;
          if (x >= flood.width || y >= flood.height) continue;
          const auto grey = std::uint8_t(ground + cells[c] + pixels[p]);
          set_pixel(picture, x, y, grey, grey, grey);
        }
      }
    }
  }
  return picture;
}

}  // namespace

Picture finder_flood(const Flood& flood) {
  if (flood.layered) return layered_flood(flood);
  const int dark = flood.faint > 0 ? 150 : 0;
  Picture picture =
      blank_picture(flood.width, flood.height, std::uint8_t(dark ? dark + flood.faint : 255));
  for (int y = 0; y < flood.height; ++y) {
    for (int x = 0; x < flood.width; ++x) {
      // Turned, a module is the same number of pixels along the diagonals.
      const int u = flood.turned ? (x + y) / 2 : x - flood.module;
      const int v = flood.turned ? (x - y + flood.height) / 2 : y - flood.module;
      const int floor_u = u >= 0 ? u / flood.module : -1, floor_v = v >= 0 ? v / flood.module : -1;
      const bool dot = !flood.dotted || (x + y) % 2 == 0;
      if (dot && dark_module(floor_u, floor_v, flood.gap))
        set_pixel(picture, x, y, dark, dark, dark);
    }
  }
  return picture;
}

Picture finder_flood_with_code(const Flood& flood, const std::string& data, int module) {
  Picture picture = finder_flood(flood);
  draw_qr_code(picture, data, flood.width / 2, flood.height / 2, module);
  return picture;
}

std::string flood_body(const FloodCase& flood_case) {
  const Picture picture =
      flood_case.code         ? finder_flood_with_code(flood_case.flood, flood_invitation)
      : flood_case.other_code ? finder_flood_with_code(flood_case.flood, flood_other_code)
                              : finder_flood(flood_case.flood);
  return flood_case.jpeg ? encode_jpeg(picture, 75) : encode_png(picture, false);
}

}  // namespace tieba::testing
