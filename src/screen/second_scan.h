// Further readings, with ZXing-cpp, of pictures in which ZBar finds no group
// invitation: ZBar misses many codes that are turned by odd angles, skewed
// or blurred. The readings go from the cheap to the costly and stop at the
// first that yields an invitation:
// - ZXing-cpp on the raster;
// - only where a finder search sees QR finder patterns in the raster's
//   gate_sharpening copy: ZXing-cpp on sharpened copies of the raster (see
//   sharpen.h), one after the other;
// - ZXing-cpp on cut-outs around those patterns where no code was read, at
//   most three, enlarged twice and sharpened.
// Rasters above further_pixels are shrunk for the search and the sharpened
// copies, and a cut-out read holds at most 4 * cutout_pixels, so that the
// work beyond ZXing-cpp's first reading stays bounded for any raster: on
// this machine, at most about 0.25 s of CPU and 16 MiB at peak for rasters
// of 4 to 16 megapixels (second_scan_bench.cc).
#pragma once

#include <string>
#include <vector>

#include "screen/decode.h"
#include "screen/sharpen.h"

namespace tieba {

inline constexpr long long further_pixels = 4 << 20;
inline constexpr long long cutout_pixels = 600 * 600;  // enlarged when at most this

// Mild to strong: module edges blurred by a pixel, then by two or more.
inline const std::vector<Sharpening> default_sharpenings{
    {&gaussian_1, 3}, {&gaussian_2, 3}, {&gaussian_2_2, 5}};
inline constexpr Sharpening gate_sharpening{&gaussian_2, 3};
// Applied to a cut-out enlarged twice, where a pixel is half as wide.
inline constexpr Sharpening cutout_sharpening{&gaussian_2_2, 5};

// The text, as UTF-8, of every QR code that ZXing-cpp reads, in its order.
std::vector<std::string> read_qr_codes(const GreyImage& image);

// Which readings follow ZBar's, for measuring what each adds.
struct FurtherReadings {
  bool zxing = true;  // ZXing-cpp on the raster as it is
  std::vector<Sharpening> sharpenings = default_sharpenings;
  bool cutouts = true;         // cut-outs around finder patterns
  bool gate_sharpened = true;  // sharpened copies only where finder patterns are seen
};

// The invitations among ZBar's symbols, in ZBar's order; when there are
// none, those of the first further reading that yields any, in its order.
std::vector<std::string> invitations_in(const GreyImage& image,
                                        const FurtherReadings& further = {});

}  // namespace tieba
