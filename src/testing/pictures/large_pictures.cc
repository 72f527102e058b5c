#include "testing/pictures/large_pictures.h"

#include "testing/pictures/distorted_pictures.h"

namespace tieba::testing {

namespace {

PlacedCode plain_code(const std::string& data, double x, double y, double side) {
  PlacedCode code;
  code.data = data;
  code.centre_x = x;
  code.centre_y = y;
  code.side = side;
  return code;
}

}  // namespace

Picture wide_banner(const std::string& left, const std::string& right) {
  PhotoLook look;
  look.width = 4096;
  look.height = 1400;
  look.seed = 41;
  return photo_with_codes(
      {plain_code(left, 0.3, 0.5, 360.0 / 4096), plain_code(right, 0.7, 0.45, 360.0 / 4096)}, look);
}

Picture long_screen(const std::string& data) {
  PhotoLook look;
  look.width = 1080;
  look.height = 6000;
  look.seed = 43;
  return photo_with_codes({plain_code(data, 0.5, 0.85, 340.0 / 1080)}, look);
}

}  // namespace tieba::testing
