// Local-contrast normalisation of a greyscale raster: each pixel divided by
// the mean of its neighbourhood, so that a code printed in two close colours,
// or washed out by glare or sunk in a shadow, spans the whole range of greys
// around mid-grey. The arithmetic is integer, so that every build makes the
// same pixels.
#pragma once

#include "screen/decode.h"

namespace tieba {

// 128 + gain · 128 · (p − m) / m, clamped to 0..255, where m is the mean of
// the (2 · radius + 1)² pixels around p that lie in the raster (at least 16,
// so that black areas are not blown up into noise).
GreyImage locally_normalised(const GreyImage& image, int radius, int gain);

// What a fixed threshold at mid-grey makes of a normalised copy: 0 below
// 128, 255 from it on.
GreyImage thresholded(const GreyImage& image);

}  // namespace tieba
