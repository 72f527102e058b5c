// Pictures tiled with QR finder patterns, the 7-module squares of a code's
// corners, as a hostile poster can send them: few bytes, and a search for
// finder triples that grows with the cube of their number.
#pragma once

#include <string>

#include "testing/pictures.h"

namespace tieba::testing {

struct Flood {
  int width = 512;
  int height = 512;
  int module = 3;  // pixels a module
  int gap = 2;     // light modules between two patterns
};

// Patterns in rows and columns over the whole picture, black on white.
Picture finder_flood(const Flood& flood);

// The flood with one QR code of `data` over its middle, `module` pixels a
// module, on its white quiet zone: a code that ZBar reads.
Picture finder_flood_with_code(const Flood& flood, const std::string& data, int module = 4);

}  // namespace tieba::testing
