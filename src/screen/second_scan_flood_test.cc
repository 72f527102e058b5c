// The screening of pictures tiled with finder patterns, which would keep
// ZXing-cpp busy for minutes a reading: each ends within its bound (the
// benchmark measures how long it takes), and ZBar's invitation over the
// flood is found.
#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "screen/contrast.h"
#include "screen/decode.h"
#include "screen/second_scan.h"
#include "screen/sharpen.h"
#include "screen/stage.h"
#include "testing/pictures/flood_pictures.h"

namespace tieba {
namespace {

std::vector<testing::FloodCase> cases_up_to_1024() {
  std::vector<testing::FloodCase> cases;
  for (const testing::FloodCase& c : testing::flood_cases) {
    if (c.flood.width * c.flood.height <= 1024 * 1024) cases.push_back(c);
  }
  return cases;
}

TEST(FloodScreeningTest, EveryFloodEndsAndZBarsInvitationOverItIsFound) {
  const std::vector<testing::FloodCase> cases = cases_up_to_1024();
  std::vector<std::future<std::vector<std::string>>> found;
  for (const testing::FloodCase& c : cases) {
    found.push_back(std::async(
        std::launch::async, [c] { return invitations_in(decode_grey(testing::flood_body(c))); }));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::vector<std::string> expected =
        cases[i].code ? std::vector<std::string>{testing::flood_invitation}
                      : std::vector<std::string>{};
    EXPECT_EQ(found[i].get(), expected);
  }
}

// What the chain states for the reading of each sharpened copy, in the
// order of default_sharpenings; -1 where it does not come to it. The copies
// are not read.
std::vector<Cost> stated_costs_of_sharpened(const GreyImage& image) {
  std::vector<Stage> stages =
      screening_stages({.zxing = false, .cutouts = false, .contrast = false});
  std::erase_if(stages, [](const Stage& stage) { return std::string(stage.name) == "zbar"; });
  std::vector<Cost> stated(default_sharpenings.size(), -1);
  std::size_t next = 0;
  for (Stage& stage : stages) {
    if (std::string(stage.name) != "sharpened") continue;
    stage.cost = [&stated, at = next++, cost = stage.cost](const ReadingState& state) {
      return stated[at] = cost(state);
    };
    stage.read = [](ReadingState&) { return std::vector<ReadCode>{}; };
  }
  run_stages(image, stages);
  return stated;
}

// A sharpening can bring out a flood too faint for the search in the gate
// copy: each sharpened copy that is read is costed at least at what the
// search sees in the copy itself.
TEST(FloodScreeningTest, EachSharpenedCopyReadIsCostedFromWhatItShows) {
  const std::vector<testing::FloodCase> cases = cases_up_to_1024();
  struct Sharpened {
    Cost stated, shown;
  };
  std::vector<std::future<std::vector<Sharpened>>> found;
  for (const testing::FloodCase& c : cases) {
    found.push_back(std::async(std::launch::async, [c] {
      const GreyImage image = decode_grey(testing::flood_body(c));
      std::vector<Sharpened> each;
      for (const Cost stated : stated_costs_of_sharpened(image)) {
        const Sharpening& how = default_sharpenings[each.size()];
        if (stated < 0 || stated > reading_bound) {  // passed over
          each.push_back({stated, stated});          // nothing to check
          continue;
        }
        const FinderSearch search = search_finders(sharpened(image, how));
        const Cost shown = search.overflowed ? beyond
                                             : zxing_cost(std::int64_t{image.width} * image.height,
                                                          search.candidates.size());
        each.push_back({stated, shown});
      }
      return each;
    }));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::vector<Sharpened> each = found[i].get();
    for (std::size_t s = 0; s < each.size(); ++s) {
      SCOPED_TRACE("sharpening " + std::to_string(s));
      EXPECT_GE(each[s].stated, std::min(each[s].shown, reading_bound + 1));
    }
  }
}

// What ZXing-cpp will face in a copy it reads, worked out here layer by
// layer: the copy, then each shrunk by 3 from the one before while both its
// sides are longer than 500 pixels. Beyond when any of them floods.
Cost cost_of_every_layer(const GreyImage& copy, Threshold threshold) {
  const auto search = [threshold](const GreyImage& layer) {
    return search_finders(threshold == Threshold::fixed ? thresholded(layer) : layer);
  };
  FinderSearch seen = search(copy);
  if (seen.overflowed) return beyond;
  Cost cost = zxing_cost(std::int64_t{copy.width} * copy.height, seen.candidates.size());
  for (GreyImage layer = copy; std::min(layer.width, layer.height) > 500;) {
    layer = shrunk(layer, 3);
    seen = search(layer);
    if (seen.overflowed) return beyond;
    cost += zxing_cost(0, seen.candidates.size());
  }
  return cost;
}

struct Costed {
  std::string stage;
  Cost stated, faced;
};

// Every ZXing-cpp reading the chain comes to, with the cost it states and
// the cost of what the reading would face. The readings are not made.
std::vector<Costed> costs_of_readings(const GreyImage& image) {
  std::vector<Stage> stages = screening_stages();
  std::erase_if(stages, [](const Stage& stage) { return std::string(stage.name) == "zbar"; });
  std::vector<Costed> costed;
  for (Stage& stage : stages) {
    const std::string name = stage.name;
    const auto faced = [name](const ReadingState& state) -> Cost {
      if (name == "zxing") return cost_of_every_layer(state.raster, Threshold::local_average);
      if (name == "contrast") return cost_of_every_layer(state.contrast_copy, Threshold::fixed);
      if (name == "inverted") return cost_of_every_layer(state.inverted, Threshold::local_average);
      return cost_of_every_layer(state.copy.image, Threshold::local_average);
    };
    if (name != "zxing" && name != "inverted" && name != "sharpened" && name != "cut-out" &&
        name != "contrast") {
      continue;
    }
    stage.cost = [&costed, name, faced, cost = stage.cost](const ReadingState& state) {
      const Cost stated = cost(state);
      if (stated <= reading_bound) costed.push_back({name, stated, faced(state)});
      return stated;
    };
    stage.read = [](ReadingState&) { return std::vector<ReadCode>{}; };
  }
  run_stages(image, stages);
  return costed;
}

// ZXing-cpp reads each copy again shrunk by 3, and shrunk again, as long as
// both sides are longer than 500: a flood that only a layer shows (the
// layered one shows at 1/9 alone) must be costed from that layer.
TEST(FloodScreeningTest, EveryReadingIsCostedFromEveryLayerZXingReads) {
  std::vector<std::future<std::vector<Costed>>> found;
  for (const testing::FloodCase& c : testing::flood_cases) {
    found.push_back(std::async(std::launch::async, [c] {
      return costs_of_readings(decode_grey(testing::flood_body(c)));
    }));
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(testing::flood_cases[i].name);
    for (const Costed& reading : found[i].get()) {
      SCOPED_TRACE(reading.stage);
      EXPECT_GE(reading.stated, std::min(reading.faced, reading_bound + 1));
    }
  }
}

}  // namespace
}  // namespace tieba
