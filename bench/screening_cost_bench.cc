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
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "screen/decode.h"
#include "screen/scan.h"
#include "screen/second_scan.h"
#include "screen/stage.h"
#include "testing/distorted_pictures.h"
#include "testing/group_pictures.h"
#include "testing/posted_pictures.h"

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

// A hundred pictures as a forum's threads hold them: most without a code
// (photos, photographed screens, posters, chat screenshots, group pictures
// with a photo where the code was), some with an invitation as posted,
// distorted, or saved from WeChat, dark cards among them.
std::vector<std::string> walk_bodies() {
  std::vector<std::string> bodies;
  for (unsigned i = 0; i < 36; ++i) bodies.push_back(testing::photo_without_code(i));
  for (unsigned i = 0; i < 30; ++i) bodies.push_back(testing::posted_without_code(i).jpeg);
  for (unsigned i = 0; i < 6; ++i) bodies.push_back(testing::group_without_code(i).body);
  for (unsigned i = 0; i < 10; ++i) bodies.push_back(testing::posted_invitation(i).jpeg);
  for (unsigned i = 0; i < 6; ++i) bodies.push_back(testing::hard_invitation(i).jpeg);
  for (unsigned i = 0; i < 12; ++i) bodies.push_back(testing::group_invitation(i).body);
  return bodies;
}

const std::vector<CostSet>& cost_sets() {
  static const std::vector<CostSet> sets = [] {
    std::vector<CostSet> made{{"walk", 1.15, walk_bodies()},
                              {"photos", 1.2, {}},
                              {"posted", 1.2, {}},
                              {"group", 1.2, {}},
                              {"dark_cards", 1.4, group_bodies(testing::GroupKind::dark_card, 40)}};
    for (unsigned i = 0; i < 100; ++i) made[1].bodies.push_back(testing::photo_without_code(i));
    for (unsigned i = 0; i < 60; ++i) made[2].bodies.push_back(testing::posted_without_code(i).jpeg);
    for (unsigned i = 0; i < testing::group_set_size; ++i) {
      made[3].bodies.push_back(testing::group_invitation(i).body);
    }
    return made;
  }();
  return sets;
}

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

// Argument: the set. Each iteration is one round over the set.
void BM_ScreeningAgainstFloor(benchmark::State& state) {
  const CostSet& set = cost_sets()[std::size_t(state.range(0))];
  state.SetLabel(set.name);
  double least_floor = std::numeric_limits<double>::max(), least_whole = least_floor;
  for (auto _ : state) {
    double floor = 0, whole = 0;
    for (const std::string& body : set.bodies) {
      const double start = thread_seconds();
      benchmark::DoNotOptimize(scan_symbols(decode_grey(body)));
      const double middle = thread_seconds();
      benchmark::DoNotOptimize(invitations_in(decode_grey(body)));
      floor += middle - start;
      whole += thread_seconds() - middle;
    }
    least_floor = std::min(least_floor, floor);
    least_whole = std::min(least_whole, whole);
  }
  const double ratio = least_whole / least_floor;
  state.counters["pictures"] = double(set.bodies.size());
  state.counters["floor_ms"] = 1000 * least_floor / set.bodies.size();
  state.counters["whole_ms"] = 1000 * least_whole / set.bodies.size();
  state.counters["ratio"] = ratio;
  state.counters["target"] = set.target;
  std::fprintf(stderr, "%-10s %3zu pictures: floor %6.2f ms, whole %6.2f ms, ratio %.3f (target %.2f)%s\n",
               set.name, set.bodies.size(), 1000 * least_floor / set.bodies.size(),
               1000 * least_whole / set.bodies.size(), ratio, set.target,
               ratio <= set.target ? "" : "  ABOVE TARGET");
}
BENCHMARK(BM_ScreeningAgainstFloor)
    ->DenseRange(0, 4)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Argument: the set. Each stage's reading timed on its own, as a share of
// decoding and ZBar.
void BM_StageShares(benchmark::State& state) {
  const CostSet& set = cost_sets()[std::size_t(state.range(0))];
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
BENCHMARK(BM_StageShares)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tieba
