// A code that one of the screening's readers has read, and where it lies.
#pragma once

#include <string>
#include <vector>

namespace tieba {

struct Corner {
  int x = 0;
  int y = 0;
};

// A code read, with the corners of where it lies, in the raster's pixels:
// four from ZXing-cpp; ZBar's location polygon, the points where its scan
// lines crossed the symbol's edge, which may be more or fewer.
struct ReadCode {
  std::string text;
  std::vector<Corner> corners;
};

std::vector<std::string> texts_of(const std::vector<ReadCode>& codes);

}  // namespace tieba
