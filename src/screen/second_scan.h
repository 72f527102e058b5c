// A second reading, with ZXing-cpp, of pictures in which ZBar finds no group
// invitation: ZBar misses many codes that are turned by odd angles, skewed
// or blurred.
#pragma once

#include <string>
#include <vector>

#include "screen/decode.h"

namespace tieba {

// The text, as UTF-8, of every QR code that ZXing-cpp reads, in its order.
std::vector<std::string> read_qr_codes(const GreyImage& image);

// The invitations among ZBar's symbols, in ZBar's order; when there are
// none, those among read_qr_codes() of the same raster, in its order.
std::vector<std::string> invitations_in(const GreyImage& image);

}  // namespace tieba
