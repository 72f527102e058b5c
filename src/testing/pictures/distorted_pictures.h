// Photo-like pictures holding QR codes that are turned, skewed, squashed,
// blurred and low in contrast, as people photograph and post them; and the
// same grounds without any code. The same arguments make the same pixels in
// every build: the generator draws from std::mt19937 alone and computes its
// sines and exponentials itself, with plain double arithmetic.
#pragma once

#include <string>
#include <vector>

#include "testing/pictures/pictures.h"

namespace tieba::testing {

// One QR code (8-bit mode, level M). Position and side are fractions of the
// picture's width and height; the side includes the four-module quiet zone.
struct PlacedCode {
  std::string data;
  double centre_x = 0.5;
  double centre_y = 0.5;
  double side = 0.6;  // of the width
  double angle = 0;   // degrees, clockwise
  double shear = 0;   // horizontal shift per unit of height, before turning
  double squash = 1;  // height over width, before turning
  // Perspective: the code's right (bottom) edge looks this share smaller,
  // and its left (top) edge this share larger, than its middle.
  double tilt_x = 0;
  double tilt_y = 0;
  bool avatar = true;  // a tiled, rounded blob over the centre, as group codes have
};

struct PhotoLook {
  int width = 580;
  int height = 776;
  unsigned seed = 1;    // the ground and the avatar's colours
  double blur = 0;      // Gaussian sigma in pixels, over the whole picture
  double contrast = 1;  // 1: black on white; 0.5: dark grey on light grey
  double shade = 0;     // light falls off by up to this share across the picture
};

// Turned by 45°, more than half the picture wide: with blur of up to a third
// of a pixel, ZBar misses such a code and ZXing-cpp reads it.
PlacedCode turned_code(const std::string& data, double centre_y = 0.5);

// The codes are drawn in order onto a ground made from `look.seed`.
Picture photo_with_codes(const std::vector<PlacedCode>& codes, const PhotoLook& look = {});

// One invitation code as people photograph and post it: anywhere in the
// picture, turned, skewed in perspective, squashed, blurred, low in
// contrast, in uneven light, as JPEG of quality 40 to 75.
struct HardPicture {
  std::string data;  // the code's text
  std::string jpeg;
};
HardPicture hard_invitation(unsigned seed);

// The recall benchmark and test take seeds 0 to distorted_set_size - 1. The
// same seed gives the same bytes on every platform the tests run on.
constexpr unsigned distorted_set_size = 200;

// Photographs and screenshots without a code, 580 pixels wide, as JPEG.
std::string photo_without_code(unsigned index);

}  // namespace tieba::testing
