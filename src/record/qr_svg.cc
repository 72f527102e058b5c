/*
 * Writes a grid of QR modules as SVG text: a white square under a single black path, measured in
 * modules, with the quiet zone added on every side.
 */
#include "record/qr_svg.h"

#include <algorithm>

namespace tieba {

std::string qr_svg(const QrModules& modules, int pixels) {
  const int side = modules.size + 2 * quiet_modules;
  const std::string n = std::to_string(side);
  // Rounds down to whole pixels a module: with a side of 37, 264 gives 7 pixels and a width of
  // 259, while 10 gives 0, raised to 2, and a width of 74.
  const std::string shown = std::to_string(std::max(2, pixels / side) * side);
  std::string out = "<svg viewBox=\"0 0 " + n + " " + n + "\" width=\"" + shown + "\" height=\"" +
                    shown + "\" shape-rendering=\"crispEdges\" role=\"img\"><rect width=\"" + n +
                    "\" height=\"" + n + "\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
  // One rectangle for each run of dark modules in a row.
  for (int y = 0; y < modules.size; ++y) {
    const auto row = modules.dark.begin() + static_cast<std::ptrdiff_t>(y) * modules.size;
    for (int x = 0; x < modules.size;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      // The module at x is dark already, so a run is at least 1 long and x always moves on.
      int run = 1;
      while (x + run < modules.size && row[x + run]) ++run;
      const std::string length = std::to_string(run);
      out += 'M';
      out += std::to_string(x + quiet_modules);
      out += ' ';
      out += std::to_string(y + quiet_modules);
      out += 'h';
      out += length;
      out += "v1h-";
      out += length;
      out += 'z';
      x += run;
    }
  }
  out += "\"/></svg>";
  return out;
}

}  // namespace tieba
