// Pictures larger than the raster, as banners and long screenshots are
// posted: photo-like grounds (distorted_pictures.h) with codes of modules
// wide enough to stay readable once the picture is shrunk to the raster.
#pragma once

#include <string>

#include "testing/pictures/pictures.h"

namespace tieba::testing {

// 4096 × 1400, a code in each half, each 360 pixels wide with its quiet zone.
Picture wide_banner(const std::string& left, const std::string& right);

// 1080 × 6000, one code 340 pixels wide near the bottom.
Picture long_screen(const std::string& data);

}  // namespace tieba::testing
