// Pictures tiled with QR finder patterns, the 7-module squares of a code's
// corners, as a hostile poster can send them: few bytes, and a search for
// finder triples that grows with the cube of their number.
#pragma once

#include <string>
#include <vector>

#include "testing/pictures/pictures.h"

namespace tieba::testing {

struct Flood {
  int width = 512;
  int height = 512;
  int module = 3;       // pixels a module
  int gap = 2;          // light modules between two patterns
  bool turned = false;  // the tiling turned by 45°
  // Dark modules as a checkerboard of pixels: the patterns show only in a
  // shrunk copy.
  bool dotted = false;
  // Above 0: dark modules in grey 150 and light ones in 150 + faint, too
  // faint for the finder search until a strong sharpening brings them out.
  int faint = 0;
  // Hidden in two layers of noise: the patterns, `module` pixels a module,
  // are drawn in greys 96 and 160 on the picture shrunk by 9; each pixel of
  // the picture shrunk by 3, and each pixel of the picture itself, carries
  // noise of ±60 and ±34 that sums to zero over its 3 × 3 block. The picture
  // and its copy shrunk by 3 look like noise, and a copy shrunk by 3 twice
  // shows the flood clean.
  bool layered = false;
};

// Patterns in rows and columns over the whole picture, black on white
// unless faint.
Picture finder_flood(const Flood& flood);

// The flood with one QR code of `data` over its middle, `module` pixels a
// module, on its white quiet zone: a code that ZBar reads.
Picture finder_flood_with_code(const Flood& flood, const std::string& data, int module = 4);

// The floods the screening is measured and tested on.
struct FloodCase {
  const char* name;
  Flood flood;
  bool jpeg = false;  // quality 75, as the forum serves pictures; PNG otherwise
  bool code = false;  // with flood_invitation over it
  // With a QQ group's code over it instead, which is no invitation: ZBar
  // reads it and every later reading is tried.
  bool other_code = false;
};
inline constexpr char flood_invitation[] = "https://weixin.qq.com/g/AwYAAHxx-Flood";
inline constexpr char flood_other_code[] = "https://qm.qq.com/cgi-bin/qm/qr?k=FaintFlood";
inline const std::vector<FloodCase> flood_cases{
    {"png-512", {512, 512}},
    {"png-768", {768, 768}},
    {"png-1024", {1024, 1024}},
    {"png-2048", {2048, 2048}},
    {"jpeg-580x1000", {580, 1000}, true},
    {"jpeg-580x2000", {580, 2000}, true},
    {"jpeg-580x1000-code", {580, 1000}, true, true},
    {"png-1024-code", {1024, 1024}, false, true},
    {"png-512-module-2-gap-1", {512, 512, 2, 1}},
    {"png-512-module-5-gap-3", {512, 512, 5, 3}},
    {"png-512-module-1-gap-1", {512, 512, 1, 1}},
    {"png-256-module-1-gap-1", {256, 256, 1, 1}},
    {"png-512-turned", {512, 512, 3, 2, true}},
    {"png-800-dotted", {800, 800, 6, 2, false, true}},
    {"png-768-faint-other-code", {768, 768, 3, 2, false, false, 4}, false, false, true},
    {"png-2048-layered", {2048, 2048, 1, 1, false, false, 0, true}},
};

// The case's picture, encoded.
std::string flood_body(const FloodCase& flood_case);

}  // namespace tieba::testing
