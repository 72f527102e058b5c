// Barcode scan of a greyscale raster with ZBar, in its default configuration
// or for QR codes alone.
#pragma once

#include <string>
#include <vector>

#include "screen/decode.h"
#include "screen/read_code.h"

namespace tieba {

// The data bytes of every symbol found, in ZBar's order.
std::vector<std::string> scan_symbols(const GreyImage& image);
// The same, each with its location polygon.
std::vector<ReadCode> scan_codes(const GreyImage& image);
// ZBar set to QR codes alone, for the screening's own readings of copies;
// the scan above stays ZBar's default.
std::vector<ReadCode> scan_qr_codes(const GreyImage& image);

}  // namespace tieba
