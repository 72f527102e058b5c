#include "testing/flood_pictures.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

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

}  // namespace

Picture finder_flood(const Flood& flood) {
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
