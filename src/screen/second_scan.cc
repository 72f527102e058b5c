#include "screen/second_scan.h"

#include <algorithm>
#include <cstdint>

#include "screen/contrast.h"
#include "screen/invitation.h"
#include "screen/scan.h"

namespace tieba {

namespace {

long long pixels(const GreyImage& image) { return std::int64_t{image.width} * image.height; }

Stage zbar_stage() {
  return {"zbar", beyond, [](const ReadingState&) { return Cost{0}; },
          [](ReadingState& state) { return scan_codes(state.raster); }};
}

// Searched in a sharpened copy, where blurred patterns show their rings;
// counted also in a copy shrunk as ZXing-cpp shrinks the raster for its
// second look, where patterns drawn in fine dots would show.
Stage finder_stage() {
  return {"finders", beyond,
          [](const ReadingState& state) { return 4 * copy_cost(pixels(state.working())); },
          [](ReadingState& state) {
            const GreyImage& working = state.working();
            state.gate_copy = sharpened(working, gate_sharpening);
            FinderSearches both = search_finders_both(state.gate_copy);
            state.finders = std::move(both.dark);
            state.light_finders = std::move(both.light);
            const LayerSearch layers = layer_search(working);
            state.layer_candidates = layers.candidates;
            if (!layers.first.light.overflowed) {
              state.light_layer_patterns = layers.first.light.patterns.size();
            }
            state.searched = true;
            return std::vector<ReadCode>{};
          }};
}

bool inside(const std::vector<Corner>& quad, float x, float y) {
  if (quad.size() < 3) return false;
  bool left = false, right = false;
  for (std::size_t i = 0; i < quad.size(); ++i) {
    const Corner& a = quad[i];
    const Corner& b = quad[(i + 1) % quad.size()];
    const float side = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    left |= side < 0;
    right |= side > 0;
  }
  return !(left && right);
}

// Patterns, seen in a copy whose pixel is `scale` pixels of the raster, that
// lie outside the codes already read.
std::vector<FinderPattern> outside_codes(const std::vector<FinderPattern>& patterns, int scale,
                                         const std::vector<ReadCode>& codes) {
  std::vector<FinderPattern> unread;
  for (const FinderPattern& p : patterns) {
    const float x = p.x * scale, y = p.y * scale;
    if (std::none_of(codes.begin(), codes.end(),
                     [&](const ReadCode& code) { return inside(code.corners, x, y); })) {
      unread.push_back(p);
    }
  }
  return unread;
}

// Patterns of codes already read are left out, so that a code beside one
// read is cut out on its own.
std::vector<FinderPattern> unread_patterns(const ReadingState& state) {
  return outside_codes(state.finders.patterns, state.factor, state.codes);
}

// Which patterns of the gate copy open the gate to the copies of the whole
// raster.
struct Gate {
  bool outside = true;       // only those outside the codes read
  bool module_floor = true;  // only those of modules at least gate_module wide
};

// The gate copy's patterns that open the gate.
bool patterns_seen(const ReadingState& state, const Gate& gate) {
  const std::vector<FinderPattern> seen =
      gate.outside ? unread_patterns(state) : state.finders.patterns;
  return std::any_of(seen.begin(), seen.end(), [&](const FinderPattern& p) {
    return !gate.module_floor || p.module >= gate_module;
  });
}

// Where the gate copy shows no pattern that opens the gate: a copy shrunk by
// faint_factor or more, to faint_pixels at most, and divided by its local
// mean, where codes too faint for the gate copy's threshold (low contrast,
// haze, moiré) show their patterns.
Stage faint_search_stage(const Gate& gate) {
  return {"faint search", beyond,
          [gate](const ReadingState& state) {
            if (!state.searched || state.finders.overflowed || patterns_seen(state, gate)) {
              return beyond;
            }
            return 2 * copy_cost(pixels(state.working()));
          },
          [](ReadingState& state) {
            const GreyImage& working = state.working();
            const int factor = std::max(faint_factor, shrink_factor(working, faint_pixels));
            const GreyImage small = shrunk(working, factor);
            state.faint_finders =
                search_finders(locally_normalised(small, faint_radius, contrast_gain));
            state.faint_scale = factor;
            return std::vector<ReadCode>{};
          }};
}

// Patterns in the gate copy, or the three corners of a code in the faint
// search's copy: its division lifts rings in writing and photographs too.
bool code_seen(const ReadingState& state, const Gate& gate) {
  if (patterns_seen(state, gate)) return true;
  if (state.faint_finders.overflowed) return false;
  return corners_of_a_code(gate.outside
                               ? outside_codes(state.faint_finders.patterns,
                                               state.faint_scale * state.factor, state.codes)
                               : state.faint_finders.patterns);
}

// Where the search saw no candidate in any layer, ZXing-cpp's own search
// would find no finder triple to read; of every code it read in the sets
// measured, the gate copy showed a pattern, seen on two rows.
Stage zxing_stage(FurtherReadings::RasterGate gate) {
  using enum FurtherReadings::RasterGate;
  return {"zxing", reading_bound,
          [gate](const ReadingState& state) {
            if (gate != always && state.searched && state.layer_candidates == 0 &&
                (gate == candidate ? state.finders.candidates : state.finders.patterns).empty()) {
              return beyond;
            }
            return zxing_cost_of_working(state, pixels(state.raster));
          },
          [](ReadingState& state) { return read_zxing(state.raster); }};
}

// The copy for the reading after it: the gate copy is searched already.
// Where the gate copy holds a flood, so do the sharper copies.
Stage sharpened_copy_stage(const Sharpening& how, bool gated, const Gate& gate) {
  return {
      "sharpened copy", beyond,
      [how, gated, gate](const ReadingState& state) {
        if (!state.searched || state.finders.overflowed) return beyond;
        if (gated && !code_seen(state, gate)) return beyond;
        const Cost layer = copy_cost(pixels(state.working())) / 3;
        return how == gate_sharpening ? layer : 2 * copy_cost(pixels(state.working())) + layer;
      },
      [how](ReadingState& state) {
        const Placing placing{state.factor, 1, 0, 0};
        if (how == gate_sharpening) {
          state.copy = {state.gate_copy, placing, state.finders, layer_candidates(state.gate_copy)};
        } else {
          state.copy = searched_copy(sharpened(state.working(), how), placing);
        }
        return std::vector<ReadCode>{};
      }};
}

// ZXing-cpp on the copy the stage before made. A copy passed over stays
// until the next is made, and is passed over again: its cost is the same.
Stage copy_reading_stage(const char* name) {
  return {name, reading_bound, [](const ReadingState& state) { return zxing_cost_of(state.copy); },
          [](ReadingState& state) {
            std::vector<ReadCode> codes = read_zxing(state.copy.image, state.copy.placing);
            state.copy = {};
            return codes;
          }};
}

// What making a cut-out's copy costs, and searching it: it is enlarged
// twice, or shrunk to four times cutout_pixels, then sharpened.
Cost cutout_cost(const Region& region) {
  const long long area = std::int64_t{region.width} * region.height;
  const int factor =
      area <= cutout_pixels
          ? 1
          : shrink_factor(GreyImage{region.width, region.height, {}}, 4 * cutout_pixels);
  const int width = area <= cutout_pixels ? 2 * region.width : region.width / factor;
  const int height = area <= cutout_pixels ? 2 * region.height : region.height / factor;
  return 5 * copy_cost(std::int64_t{width} * height);
}

Stage choice_stage() {
  return {"choose cut-outs", beyond,
          [](const ReadingState& state) {
            const auto n = static_cast<Cost>(state.finders.candidates.size());
            return n * n / 500;  // the patterns are grouped pair by pair
          },
          [](ReadingState& state) {
            const std::vector<FinderPattern> unread = unread_patterns(state);
            const GreyImage& working = state.working();
            state.cutouts.clear();
            for (const Region& part :
                 code_regions(unread, working.width, working.height, most_cutouts)) {
              const Region region{part.x * state.factor, part.y * state.factor,
                                  part.width * state.factor, part.height * state.factor};
              state.cutouts.emplace_back(region, cutout_cost(region));
            }
            return std::vector<ReadCode>{};
          }};
}

// Cut from the raster itself, not from the shrunk one. Small cut-outs are
// enlarged so that modules of two or three pixels become wide enough to
// sharpen; large ones hold large modules and are only sharpened, shrunk
// to what an enlarged small one holds.
SearchedCopy cutout_copy(const GreyImage& raster, const Region& region) {
  const GreyImage part = cropped(raster, region);
  if (pixels(part) <= cutout_pixels) {
    return searched_copy(sharpened(enlarged_twice(part), cutout_sharpening),
                         {1, 2, region.x, region.y});
  }
  const int factor = shrink_factor(part, 4 * cutout_pixels);
  return searched_copy(sharpened(shrunk(part, factor), gate_sharpening),
                       {factor, 1, region.x, region.y});
}

Stage cutout_copy_stage(std::size_t index) {
  return {"cut-out copy", beyond,
          [index](const ReadingState& state) {
            return index < state.cutouts.size() ? state.cutouts[index].second : beyond;
          },
          [index](ReadingState& state) {
            state.copy = cutout_copy(state.raster, state.cutouts[index].first);
            return std::vector<ReadCode>{};
          }};
}

// Only where the gate copy shows patterns with a light core, as a code drawn
// light on a dark ground does: the raster inverted, for ZXing-cpp and ZBar,
// which read dark modules only. The search saw in the gate copy what
// ZXing-cpp will see in the inverted raster; its layers are counted.
Stage inverted_copy_stage() {
  return {"inverted copy", beyond,
          [](const ReadingState& state) {
            if (!state.searched || state.finders.overflowed) return beyond;
            if (state.light_finders.overflowed) return beyond;
            if (std::max(state.light_finders.patterns.size(), state.light_layer_patterns) <
                light_patterns_seen) {
              return beyond;
            }
            return 2 * copy_cost(pixels(state.raster));
          },
          [](ReadingState& state) {
            state.inverted = inverted(state.raster);
            state.inverted_layer_candidates = layer_candidates(state.inverted);
            return std::vector<ReadCode>{};
          }};
}

Stage inverted_zxing_stage() {
  return {"inverted", reading_bound,
          [](const ReadingState& state) {
            if (state.inverted.pixels.empty()) return beyond;
            return zxing_cost(pixels(state.inverted), state.light_finders.candidates.size(),
                              state.inverted_layer_candidates);
          },
          [](ReadingState& state) { return read_zxing(state.inverted); }};
}

// ZXing-cpp reads every dark card measured on the inverted copy for a
// seventh of what ZBar costs there; ZBar, after it, reads what it misses.
Stage inverted_zbar_stage(bool qr_only) {
  return {"inverted zbar", inverted_zbar_bound,
          [](const ReadingState& state) {
            if (state.inverted.pixels.empty()) return beyond;
            if (state.light_finders.candidates.size() > zbar_candidates) return beyond;
            return zbar_cost(pixels(state.inverted));
          },
          [qr_only](ReadingState& state) {
            return qr_only ? scan_qr_codes(state.inverted) : scan_codes(state.inverted);
          }};
}

// Only where the finder search saw patterns. The division lifts patterns
// that search passed over as faint, so the copy is searched again, as the
// fixed threshold of the reading will make it: what ZXing-cpp will see in
// it bounds the reading.
Stage contrast_copy_stage(const Gate& gate) {
  return {
      "contrast copy", beyond,
      [gate](const ReadingState& state) {
        if (!state.searched || !code_seen(state, gate)) return beyond;
        return 6 * copy_cost(pixels(state.working()));
      },
      [](ReadingState& state) {
        state.contrast_copy = locally_normalised(state.working(), contrast_radius, contrast_gain);
        state.contrast_finders = search_finders(thresholded(state.contrast_copy));
        state.contrast_layer_candidates = layer_candidates(state.contrast_copy, Threshold::fixed);
        state.normalised = true;
        return std::vector<ReadCode>{};
      }};
}

Stage contrast_stage() {
  return {"contrast", reading_bound,
          [](const ReadingState& state) {
            if (!state.normalised || state.contrast_finders.overflowed) return beyond;
            return zxing_cost(pixels(state.contrast_copy), state.contrast_finders.candidates.size(),
                              state.contrast_layer_candidates);
          },
          [](ReadingState& state) {
            return read_zxing(state.contrast_copy, {state.factor, 1, 0, 0}, Threshold::fixed);
          }};
}

}  // namespace

std::vector<Stage> screening_stages(const FurtherReadings& further) {
  const Gate gate{further.outside_read_codes, further.gate_module_floor};
  std::vector<Stage> stages{zbar_stage(), finder_stage()};
  if (further.zxing) stages.push_back(zxing_stage(further.zxing_gate));
  if (further.inverted) {
    stages.push_back(inverted_copy_stage());
    if (further.inverted_zxing_first) stages.push_back(inverted_zxing_stage());
    stages.push_back(inverted_zbar_stage(further.inverted_zbar_qr_only));
    if (!further.inverted_zxing_first) stages.push_back(inverted_zxing_stage());
  }
  // After the readings of light codes, which it does not serve: a dark card
  // shows no dark pattern, and would open it.
  if (further.faint_gate && (!further.sharpenings.empty() || further.contrast)) {
    stages.push_back(faint_search_stage(gate));
  }
  for (const Sharpening& how : further.sharpenings) {
    stages.push_back(sharpened_copy_stage(how, further.gate_sharpened, gate));
    stages.push_back(copy_reading_stage("sharpened"));
  }
  if (further.cutouts) {
    stages.push_back(choice_stage());
    for (std::size_t i = 0; i < most_cutouts; ++i) {
      stages.push_back(cutout_copy_stage(i));
      stages.push_back(copy_reading_stage("cut-out"));
    }
  }
  if (further.contrast) {
    stages.push_back(contrast_copy_stage(gate));
    stages.push_back(contrast_stage());
  }
  return stages;
}

std::vector<std::string> read_qr_codes(const GreyImage& image) {
  if (image.pixels.empty()) return {};
  ReadingState state(image);
  finder_stage().read(state);
  const Stage zxing = zxing_stage(FurtherReadings{}.zxing_gate);
  return zxing.cost(state) > zxing.bound ? std::vector<std::string>{} : texts_of(zxing.read(state));
}

std::vector<std::string> invitations_in(const GreyImage& image, const FurtherReadings& further) {
  return texts_of(run_stages(image, screening_stages(further)));
}

std::vector<ReadCode> invitation_codes_in(const GreyImage& image, Interrupts& interrupts,
                                          const FurtherReadings& further) {
  return run_stages(image, screening_stages(further), &interrupts);
}

std::vector<std::string> invitations_in(const GreyImage& image, Interrupts& interrupts,
                                        const FurtherReadings& further) {
  return texts_of(invitation_codes_in(image, interrupts, further));
}

}  // namespace tieba
