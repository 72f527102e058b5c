#include "testing/flood_pictures.h"

namespace tieba::testing {

namespace {

void fill(Picture& picture, int x0, int y0, int side, std::uint8_t grey) {
  for (int y = y0; y < y0 + side; ++y) {
    for (int x = x0; x < x0 + side; ++x) set_pixel(picture, x, y, grey, grey, grey);
  }
}

// Dark 7 × 7, light 5 × 5 inside, dark 3 × 3 in the middle.
void draw_pattern(Picture& picture, int x0, int y0, int module) {
  fill(picture, x0, y0, 7 * module, 0);
  fill(picture, x0 + module, y0 + module, 5 * module, 255);
  fill(picture, x0 + 2 * module, y0 + 2 * module, 3 * module, 0);
}

}  // namespace

Picture finder_flood(const Flood& flood) {
  Picture picture = blank_picture(flood.width, flood.height);
  const int pitch = (7 + flood.gap) * flood.module;
  for (int y = flood.module; y < flood.height; y += pitch) {
    for (int x = flood.module; x < flood.width; x += pitch)
      draw_pattern(picture, x, y, flood.module);
  }
  return picture;
}

Picture finder_flood_with_code(const Flood& flood, const std::string& data, int module) {
  Picture picture = finder_flood(flood);
  draw_qr_code(picture, data, flood.width / 2, flood.height / 2, module);
  return picture;
}

}  // namespace tieba::testing
