// A cheap search for QR finder patterns, the 7-module squares in three
// corners of every QR code: along any line through the centre of one, the
// raster runs dark, light, dark, light, dark in the ratio 1:1:3:1:1. The
// search tells where a code probably lies, not what it says.
#pragma once

#include <cstddef>
#include <vector>

#include "screen/decode.h"
#include "screen/sharpen.h"

namespace tieba {

struct FinderPattern {
  float x = 0;  // centre, in pixels
  float y = 0;
  float module = 0;  // side of one module, in pixels
  int hits = 0;      // rows of the raster that crossed it
};

// The search stops once it has seen this many candidates: ZXing-cpp's own
// search would then try far too many triples, and no code is read there.
inline constexpr std::size_t most_candidates = 1024;

struct FinderSearch {
  std::vector<FinderPattern> patterns;  // as finder_patterns() gives them
  // Those seen on one row too, in the order found: ZXing-cpp's search takes
  // a pattern from one row of every three.
  std::vector<FinderPattern> candidates;
  bool overflowed = false;  // more than most_candidates: patterns is partial
};

// The search, in time linear in the pixels.
FinderSearch search_finders(const GreyImage& image);

// Patterns of both colours, in one pass: with a dark core, as above, and
// with a light core, as codes drawn light on a dark ground show them.
struct FinderSearches {
  FinderSearch dark;
  FinderSearch light;
};
FinderSearches search_finders_both(const GreyImage& image);

// Patterns seen on at least two rows and confirmed down the column and along
// a diagonal, most hits first. Each pixel is compared against the mean of its
// 40-pixel neighbourhood, so uneven light does not matter; flat areas hold
// no pattern.
std::vector<FinderPattern> finder_patterns(const GreyImage& image);

// Whether three of the patterns lie as the corners of one code: of about one
// size, two of them as far from the third, at a right angle, 12 to 90
// modules away. Only the first most_corner_patterns are tried (the triples
// grow with their cube).
inline constexpr std::size_t most_corner_patterns = 40;
bool corners_of_a_code(const std::vector<FinderPattern>& patterns);

// At most `most` parts of a width × height raster that would hold whole
// codes: the patterns grouped into codes by their size and distance, each
// group's extent, with the quiet zone, most hits first.
std::vector<Region> code_regions(const std::vector<FinderPattern>& patterns, int width, int height,
                                 std::size_t most);

}  // namespace tieba
