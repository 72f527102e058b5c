// What the screening costs against its floor, decoding and ZBar alone, per
// kind of picture a forum walk meets: for each set, the floor and the whole
// screening are measured side by side, picture by picture, so that other
// load on the machine weighs on both alike, and the least of several rounds
// of each is kept. "ratio" is the whole screening's least over the floor's
// least; the targets are in CONTRIBUTING.md. A second benchmark shows where
// the cost above the floor goes, stage by stage, as shares of the floor.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "screen/decode.h"
#include "screen/scan.h"
#include "screen/second_scan.h"
#include "screen/stage.h"
#include "testing/pictures/distorted_pictures.h"
#include "testing/pictures/group_pictures.h"
#include "testing/pictures/posted_pictures.h"

namespace tieba {
namespace {

struct CostSet {
  const char* name;
  double target;  // the ratio the whole screening keeps within
  std::vector<std::string> bodies;
};

std::vector<std::string> group_bodies(testing::GroupKind kind, unsigned count) {
  std::vector<std::string> bodies;
  for (unsigned seed = unsigned(kind); bodies.size() < count; seed += testing::group_kinds) {
    bodies.push_back(testing::group_invitation(seed).body);
  }
  return bodies;
}

// Photos with a code that is no invitation, upright and plain, which ZBar
// reads at once: a QQ group's, a shop's, a public account's.
std::string other_code(unsigned index) {
  static const char* const texts[] = {"https://qm.qq.com/cgi-bin/qm/qr?k=OtherCodeQQ",
                                      "https://item.taobao.com/item.htm?id=6401234567",
                                      "http://weixin.qq.com/r/OtherCodeAccount"};
  testing::PlacedCode code{.data = std::string(texts[index % 3]) + std::to_string(index),
                           .centre_x = 0.3 + 0.05 * (index % 5),
                           .centre_y = 0.35 + 0.06 * (index % 4),
                           .side = 0.35 + 0.04 * (index % 4),
                           .avatar = false};
  return testing::encode_jpeg(testing::photo_with_codes({code}, {.seed = 500 + index}), 70);
}

// A hundred pictures as a forum's threads hold them: most without a code
// (photos, photographed screens, posters, chat screenshots, group pictures
// with a photo where the code was), some with a code that is no
// invitation, some with an invitation as posted, distorted, or saved from
// WeChat, dark cards among them.
std::vector<std::string> walk_bodies() {
  std::vector<std::string> bodies;
  for (unsigned i = 0; i < 32; ++i) bodies.push_back(testing::photo_without_code(i));
  for (unsigned i = 0; i < 28; ++i) bodies.push_back(testing::posted_without_code(i).jpeg);
  for (unsigned i = 0; i < 6; ++i) bodies.push_back(testing::group_without_code(i).body);
  for (unsigned i = 0; i < 8; ++i) bodies.push_back(other_code(i));
  for (unsigned i = 0; i < 10; ++i) bodies.push_back(testing::posted_invitation(i).jpeg);
  for (unsigned i = 0; i < 6; ++i) bodies.push_back(testing::hard_invitation(i).jpeg);
  for (unsigned i = 0; i < 10; ++i) bodies.push_back(testing::group_invitation(i).body);
  return bodies;
}

std::vector<std::string> made(unsigned count, const std::function<std::string(unsigned)>& make) {
  std::vector<std::string> bodies;
  for (unsigned i = 0; i < count; ++i) bodies.push_back(make(i));
  return bodies;
}

// Set `index`, made the first time it is asked for: under callgrind, making
// every set would take longer than measuring one.
const CostSet& cost_set(std::size_t index) {
  static std::map<std::size_t, CostSet> sets;
  if (auto found = sets.find(index); found != sets.end()) return found->second;
  const auto set = [index]() -> CostSet {
    switch (index) {
      case 0:
        return {"walk", 1.15, walk_bodies()};
      case 1:
        return {"photos", 1.2, made(100, testing::photo_without_code)};
      case 2:
        return {"posted", 1.2,
                made(60, [](unsigned i) { return testing::posted_without_code(i).jpeg; })};
      case 3:
        return {"group", 1.2, made(testing::group_set_size, [](unsigned i) {
                  return testing::group_invitation(i).body;
                })};
      case 4:
        return {"dark_cards", 1.4, group_bodies(testing::GroupKind::dark_card, 40)};
      default:
        return {"other_codes", 1.2, made(30, other_code)};
    }
  };
  return sets.emplace(index, set()).first->second;
}

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

struct Variant {
  const char* name;
  FurtherReadings further;
};

// The least of the rounds, floor and each variant measured in turn on each
// picture, printed as ratios to the floor. Each iteration is one round.
void against_floor(benchmark::State& state, const CostSet& set,
                   const std::vector<Variant>& variants) {
  state.SetLabel(set.name);
  const double most = std::numeric_limits<double>::max();
  double least_floor = most;
  std::vector<double> least(variants.size(), most);
  for (auto _ : state) {
    double floor = 0;
    std::vector<double> spent(variants.size());
    for (const std::string& body : set.bodies) {
      const double start = thread_seconds();
      benchmark::DoNotOptimize(scan_symbols(decode_grey(body)));
      floor += thread_seconds() - start;
      for (std::size_t v = 0; v < variants.size(); ++v) {
        const double begin = thread_seconds();
        benchmark::DoNotOptimize(invitations_in(decode_grey(body), variants[v].further));
        spent[v] += thread_seconds() - begin;
      }
    }
    least_floor = std::min(least_floor, floor);
    for (std::size_t v = 0; v < variants.size(); ++v) least[v] = std::min(least[v], spent[v]);
  }
  const double pictures = double(set.bodies.size());
  state.counters["pictures"] = pictures;
  state.counters["floor_ms"] = 1000 * least_floor / pictures;
  std::fprintf(stderr, "%-10s %3zu pictures, floor %6.2f ms:", set.name, set.bodies.size(),
               1000 * least_floor / pictures);
  for (std::size_t v = 0; v < variants.size(); ++v) {
    const double ratio = least[v] / least_floor;
    state.counters[std::string(variants[v].name) + "_ratio"] = ratio;
    std::fprintf(stderr, " %s %.3f", variants[v].name, ratio);
  }
  std::fprintf(stderr, "\n");
}

// Argument: the set. The whole screening against the floor, and the target.
void BM_ScreeningAgainstFloor(benchmark::State& state) {
  const CostSet& set = cost_set(std::size_t(state.range(0)));
  against_floor(state, set, {{"whole", {}}});
  const double ratio = state.counters["whole_ratio"];
  state.counters["target"] = set.target;
  std::fprintf(stderr, "%-10s whole %.3f of the floor, target %.2f%s\n", set.name, ratio,
               set.target, ratio <= set.target ? "" : ": ABOVE THE TARGET");
}
BENCHMARK(BM_ScreeningAgainstFloor)->DenseRange(0, 5)->Iterations(5)->Unit(benchmark::kMillisecond);

// One round, for counting instructions under callgrind, where the floor is
// scan_symbols() and half of decode_grey(), the screening invitations_in()
// and the other half.
void BM_ScreeningOnce(benchmark::State& state) {
  against_floor(state, cost_set(std::size_t(state.range(0))), {{"whole", {}}});
}
BENCHMARK(BM_ScreeningOnce)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

// Argument: the set. What each cut of the readings' cost saves on its own,
// from the screening without any of them, and together: on the inverted
// raster ZXing-cpp first, and ZBar there for QR codes alone; the copies of
// the whole raster only for patterns outside the codes read, and of modules
// at least gate_module wide; ZXing-cpp on the raster only where the search
// saw a candidate, or a pattern.
void BM_CutsAgainstFloor(benchmark::State& state) {
  using enum FurtherReadings::RasterGate;
  const FurtherReadings none{.inverted_zxing_first = false,
                             .inverted_zbar_qr_only = false,
                             .outside_read_codes = false,
                             .gate_module_floor = false,
                             .zxing_gate = always};
  FurtherReadings zxing_first = none, qr_only = none, outside = none, module_floor = none,
                  candidates = none, patterns = none, issue_four = none;
  zxing_first.inverted_zxing_first = true;
  qr_only.inverted_zbar_qr_only = true;
  outside.outside_read_codes = true;
  module_floor.gate_module_floor = true;
  candidates.zxing_gate = candidate;
  patterns.zxing_gate = pattern;
  issue_four = {.gate_module_floor = false, .zxing_gate = candidate};
  against_floor(state, cost_set(std::size_t(state.range(0))),
                {{"none", none},
                 {"zxing_first", zxing_first},
                 {"qr_only", qr_only},
                 {"outside", outside},
                 {"module_floor", module_floor},
                 {"candidates", candidates},
                 {"patterns", patterns},
                 {"first_four", issue_four},
                 {"all", {}}});
}
BENCHMARK(BM_CutsAgainstFloor)->DenseRange(0, 5)->Iterations(3)->Unit(benchmark::kMillisecond);

// Argument: the set. Each stage's reading timed on its own, as a share of
// decoding and ZBar.
void BM_StageShares(benchmark::State& state) {
  const CostSet& set = cost_set(std::size_t(state.range(0)));
  state.SetLabel(set.name);
  std::map<std::string, double> spent;
  double floor = 0;
  for (auto _ : state) {
    for (const std::string& body : set.bodies) {
      const double start = thread_seconds();
      const GreyImage image = decode_grey(body);
      benchmark::DoNotOptimize(scan_symbols(image));
      floor += thread_seconds() - start;
      std::vector<Stage> stages = screening_stages();
      for (Stage& stage : stages) {
        stage.read = [&spent, name = std::string(stage.name), read = stage.read](ReadingState& s) {
          const double begin = thread_seconds();
          std::vector<ReadCode> codes = read(s);
          spent[name] += thread_seconds() - begin;
          return codes;
        };
      }
      benchmark::DoNotOptimize(run_stages(image, stages));
    }
  }
  std::string line;
  for (const auto& [name, seconds] : spent) {
    if (name == "zbar") continue;
    state.counters[name + "_pct"] = 100 * seconds / floor;
    char part[80];
    std::snprintf(part, sizeof part, " %s %.1f%%", name.c_str(), 100 * seconds / floor);
    line += part;
  }
  std::fprintf(stderr, "%-10s shares of the floor:%s\n", set.name, line.c_str());
}
BENCHMARK(BM_StageShares)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tieba
