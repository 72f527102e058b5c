// Further readings, with ZXing-cpp, of pictures in which ZBar finds no group
// invitation: ZBar misses many codes that are turned by odd angles, skewed
// or blurred. The screening is a plain list of stages, from the cheap to the
// costly, that stops at the first reading that yields an invitation:
// - ZBar on the raster;
// - a finder search in the gate_sharpening copy of the raster, which counts
//   the QR finder patterns that ZXing-cpp's own search would have to join;
// - ZXing-cpp on the raster, where the search saw a pattern in it or a
//   candidate in one of ZXing-cpp's shrunk layers;
// - only where the search saw light_patterns_seen patterns with a light
//   core: ZXing-cpp, then ZBar for QR codes alone, on the raster inverted,
//   for codes drawn light on a dark ground (dark mode);
// - only where the search saw no pattern outside the codes read: a finder
//   search in a copy shrunk by faint_factor and divided by its local mean
//   (contrast.h), which sees the patterns of faint codes;
// - only where either search saw patterns outside the codes read: ZXing-cpp
//   on sharpened copies of the raster (see sharpen.h), one after the other;
// - ZXing-cpp on at most three cut-outs around the patterns of codes not yet
//   read, enlarged twice and sharpened;
//   a sharpening brings out patterns too faint for the search, so each
//   sharpened copy and cut-out is searched again before it is read;
// - only where either search saw patterns outside the codes read: a copy of
//   the raster divided by its local mean (contrast.h), for codes in two
//   close colours, under glare or in shade, searched again as a fixed
//   threshold makes it; then ZXing-cpp, with that threshold, on the copy.
// Patterns of modules narrower than gate_module open neither kind of copy:
// the cut-outs, enlarged, read those.
// Each stage states its cost from what the earlier ones measured, before it
// runs; one whose cost exceeds its bound, or the picture's, is passed over.
// ZXing-cpp cannot be stopped inside a reading, and its search for finder
// triples grows with the cube of the patterns it sees: a picture tiled with
// patterns would take minutes a reading. Rasters above further_pixels are
// shrunk for the search and the sharpened copies, and a cut-out read holds
// at most 4 * cutout_pixels.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/interrupt.h"
#include "screen/decode.h"
#include "screen/sharpen.h"
#include "screen/stage.h"

namespace tieba {

inline constexpr long long cutout_pixels = 600 * 600;  // enlarged when at most this
inline constexpr std::size_t most_cutouts = 3;

// Mild to strong: module edges blurred by a pixel, then by two or more.
inline const std::vector<Sharpening> default_sharpenings{
    {&gaussian_1, 3}, {&gaussian_2, 3}, {&gaussian_2_2, 5}};
inline constexpr Sharpening gate_sharpening{&gaussian_2, 3};
// Applied to a cut-out enlarged twice, where a pixel is half as wide.
inline constexpr Sharpening cutout_sharpening{&gaussian_2_2, 5};
// Means over 33 × 33 pixels: wider than the modules of codes a picture
// holds, narrower than the fall of glare or shade.
inline constexpr int contrast_radius = 16;
inline constexpr int contrast_gain = 3;
// Two corners of a code at least: a single light-cored pattern turns up in
// writing and photographs.
inline constexpr std::size_t light_patterns_seen = 2;
// ZBar's reading of the inverted raster only where the search of light
// patterns saw at most this many candidates: a flood of them would cost it
// as much as its reading of the raster. Its bound is that of two ZXing-cpp
// readings, as it reads rasters of four megapixels in about 200 ms.
inline constexpr std::size_t zbar_candidates = 64;
inline constexpr Cost inverted_zbar_bound = 2 * reading_bound;
// The faint search: a quarter of the pixels or fewer, at most faint_pixels,
// means over 17 × 17 of them. Shrunk further, the rings of writing in large
// screenshots blur away before a code's finder patterns do.
inline constexpr int faint_factor = 2;
inline constexpr long long faint_pixels = 300000;
inline constexpr int faint_radius = 8;
// The sharpened copies keep the working raster's scale: a code of modules
// narrower than this is for the cut-outs, which enlarge it, to read.
inline constexpr float gate_module = 2;

// Which stages follow ZBar's, for measuring what each adds.
struct FurtherReadings {
  bool zxing = true;     // ZXing-cpp on the raster as it is
  bool inverted = true;  // ZBar and ZXing-cpp on the raster inverted, where it shows light patterns
  std::vector<Sharpening> sharpenings = default_sharpenings;
  bool cutouts = true;         // cut-outs around finder patterns
  bool gate_sharpened = true;  // sharpened copies only where finder patterns are seen
  bool faint_gate = true;      // a search for faint patterns opens the gate too
  // Last, where finder patterns are seen: a copy normalised to its local
  // contrast (contrast.h), for codes in low contrast, glare or shadow.
  bool contrast = true;
  // On the raster inverted, ZXing-cpp first and ZBar only where it yields
  // no invitation; ZBar there for QR codes alone.
  bool inverted_zxing_first = true;
  bool inverted_zbar_qr_only = true;
  // The sharpened and contrast copies, and the faint search, count only the
  // patterns that lie outside the codes read already, and of them only
  // those of modules at least gate_module wide.
  bool outside_read_codes = true;
  bool gate_module_floor = true;
  // ZXing-cpp on the raster: always, or only where the finder search saw a
  // candidate in the gate copy or in one of its layers, or only where it saw
  // a pattern in the gate copy or a candidate in a layer.
  enum class RasterGate { always, candidate, pattern };
  RasterGate zxing_gate = RasterGate::pattern;
};

// ZBar's stage, the finder search, then those chosen.
std::vector<Stage> screening_stages(const FurtherReadings& further = {});

// The text, as UTF-8, of every QR code that ZXing-cpp reads, in its order,
// when its cost is within a stage's bound; none otherwise.
std::vector<std::string> read_qr_codes(const GreyImage& image);

// The invitations among ZBar's symbols, in ZBar's order; when there are
// none, those of the first further reading that yields any, in its order.
std::vector<std::string> invitations_in(const GreyImage& image,
                                        const FurtherReadings& further = {});
// The same, throwing Interrupted between two readings when `interrupts` has
// one pending.
std::vector<std::string> invitations_in(const GreyImage& image, Interrupts& interrupts,
                                        const FurtherReadings& further = {});
// The same, each with where it lies in the raster.
std::vector<ReadCode> invitation_codes_in(const GreyImage& image, Interrupts& interrupts,
                                          const FurtherReadings& further = {});

}  // namespace tieba
