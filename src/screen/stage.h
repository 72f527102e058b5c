// The screening's stages: each reads the picture, or prepares what later
// readings use, and states its cost before it runs, from what the stages
// before it measured. A chain of them stops at the first that yields an
// invitation (second_scan.h lists the screening's own).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/interrupt.h"
#include "screen/decode.h"
#include "screen/finder.h"
#include "screen/read_code.h"
#include "screen/sharpen.h"

namespace tieba {

// Rasters above this are shrunk for the finder search and the sharpened
// copies.
inline constexpr long long further_pixels = 4 << 20;

// Estimated processor time, in microseconds on this machine. Estimates come
// from sizes and counts alone, never from clocks, so that every build makes
// the same choices.
using Cost = long long;

// What one ZXing-cpp reading of a raster of `pixels` costs at most when a
// finder search there sees `candidates`, and `layer_candidates` in all the
// layers that ZXing-cpp reads too: it shrinks the raster by
// zxing_layer_factor, and each layer again, while both sides are longer
// than zxing_layer_side. The layers' triples are costed as if one search saw
// all their candidates, which bounds their sum.
Cost zxing_cost(long long pixels, std::size_t candidates, std::size_t layer_candidates = 0);
inline constexpr int zxing_layer_factor = 3;
inline constexpr int zxing_layer_side = 500;
// What making a blurred, sharpened, enlarged or shrunk copy of `pixels` costs.
Cost copy_cost(long long pixels);
// What one ZBar reading of a raster of `pixels` costs where a finder search
// sees no more than a code's candidates (see zbar_candidates).
Cost zbar_cost(long long pixels);

// Where the pixels of a copy lie in the raster:
// raster = copy * times / per + (x, y).
struct Placing {
  int times = 1;
  int per = 1;
  int x = 0;
  int y = 0;
};

// A copy made for one reading (a sharpened copy, a cut-out), with what a
// finder search sees in it and in ZXing-cpp's shrunk layer of it: a copy
// brings out patterns that the search in the gate copy passed over as too
// faint, so the reading is costed from the copy itself.
struct SearchedCopy {
  GreyImage image;
  Placing placing;
  FinderSearch finders;
  std::size_t layer_candidates = 0;
};

// How ZXing-cpp tells dark from light in a copy (read_zxing()).
enum class Threshold { local_average, fixed };

// The candidates in all the layers that ZXing-cpp shrinks a large copy to
// and reads as well, together, up to most_candidates + 1; with a fixed
// threshold, as that threshold makes each layer.
std::size_t layer_candidates(const GreyImage& copy, Threshold threshold = Threshold::local_average);

// Both searches in the first layer that ZXing-cpp shrinks the copy to, when
// it makes one (none otherwise), and the dark candidates of all its layers
// together, as layer_candidates() counts them.
struct LayerSearch {
  FinderSearches first;
  std::size_t candidates = 0;
};
LayerSearch layer_search(const GreyImage& copy);

// The copy, searched, and its layer counted.
SearchedCopy searched_copy(GreyImage image, const Placing& placing);

// What the stages have made and measured so far, handed from each stage to
// the next. A stage writes only the fields its comment names.
struct ReadingState {
  explicit ReadingState(const GreyImage& image);
  ReadingState(const ReadingState&) = delete;
  ReadingState& operator=(const ReadingState&) = delete;

  const GreyImage& raster;
  const int factor;  // the working raster is the raster shrunk by this, along each side
  GreyImage shrunk;  // the working raster, when factor > 1
  const GreyImage& working() const { return factor > 1 ? shrunk : raster; }

  // By the finder search: the working raster sharpened by gate_sharpening,
  // and the patterns seen in it, in its pixels; and the candidates seen in
  // ZXing-cpp's shrunk layers of the working raster, when it makes any.
  bool searched = false;
  GreyImage gate_copy;
  FinderSearch finders;
  std::size_t layer_candidates = 0;
  // And the patterns with a light core in the gate copy, and in the layer:
  // those of codes drawn light on a dark ground, whose large modules show
  // in the layer only.
  FinderSearch light_finders;
  std::size_t light_layer_patterns = 0;

  // By the faint search, where the gate copy shows no pattern: what a finder
  // search sees in a shrunk copy divided by its local mean, whose pixel is
  // faint_scale pixels of the working raster along each side.
  FinderSearch faint_finders;
  int faint_scale = 1;

  // By the inverted copy: the raster inverted, and the candidates that a
  // finder search sees in ZXing-cpp's layers of it.
  GreyImage inverted;
  std::size_t inverted_layer_candidates = 0;

  // By the contrast copy: the working raster divided by its local mean
  // (contrast.h), and what a finder search sees in it and in its layer.
  bool normalised = false;
  GreyImage contrast_copy;
  FinderSearch contrast_finders;
  std::size_t contrast_layer_candidates = 0;

  // By the choice of cut-outs: the parts of the raster to read, each with
  // the cost of making and searching its copy.
  std::vector<std::pair<Region, Cost>> cutouts;

  // By each stage that makes a copy for the reading after it: that copy.
  SearchedCopy copy;

  // By the chain after each stage: every code read so far, and the cost of
  // the stages run.
  std::vector<ReadCode> codes;
  Cost spent = 0;
};

// One stage: what it would cost now, and the reading itself. A stage that
// reads nothing (the finder search, the choice of cut-outs) returns no codes.
struct Stage {
  const char* name;
  Cost bound;  // the stage is passed over when cost() is above this
  std::function<Cost(const ReadingState&)> cost;
  std::function<std::vector<ReadCode>(ReadingState&)> read;
};

// The bound of one reading by ZXing-cpp, and a cost above every bound: what
// cannot be estimated, or a stage that must not run.
inline constexpr Cost reading_bound = 100000;
inline constexpr Cost beyond = Cost{1} << 60;

// The stages together stay within this, a stage being passed over when it
// would go beyond. ZBar's reading, which no picture may skip, states no
// cost: its own limits keep it below half a second on any raster the
// decoders make, floods of finder patterns included, so that decoding and
// screening one picture stay within about a second.
inline constexpr Cost picture_bound = 300000;

// The invitations of the first stage, in its order, that yields any, with
// where each lies; the stages after it are not run. Between two stages,
// `interrupts` is checked when given, and Interrupted thrown.
std::vector<ReadCode> run_stages(const GreyImage& image, const std::vector<Stage>& stages,
                                 Interrupts* interrupts = nullptr);

// The QR codes that ZXing-cpp reads in the copy, in its order, with their
// corners placed in the raster. Call it only within a stage whose cost
// zxing_cost() bounds.
// A copy already set around mid-grey (see contrast.h) is read with a fixed
// threshold at its middle.
std::vector<ReadCode> read_zxing(const GreyImage& copy, const Placing& placing = {},
                                 Threshold threshold = Threshold::local_average);

// zxing_cost() of a copy that shows what the working raster shows (the
// raster itself, a sharpened copy), of `pixels` (0: as many as the working
// raster), from the finder search; beyond when the search has not run or
// overflowed.
Cost zxing_cost_of_working(const ReadingState& state, long long pixels = 0);

// zxing_cost() of the copy, from its own search; beyond when there is no
// copy or its search overflowed.
Cost zxing_cost_of(const SearchedCopy& copy);

}  // namespace tieba
