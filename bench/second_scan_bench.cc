// The further readings after ZBar's: how many of the two sets of hard
// invitation pictures (distorted, and as people post them) ZBar alone,
// ZXing-cpp alone and each added reading find, and what the whole screening
// (decode, ZBar, further readings) costs on pictures of both kinds without
// any code, side by side with decode and ZBar alone; and the work of the
// further readings on large rasters.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "screen/decode.h"
#include "screen/finder.h"
#include "screen/invitation.h"
#include "screen/scan.h"
#include "screen/second_scan.h"
#include "testing/pictures/distorted_pictures.h"
#include "testing/pictures/flood_pictures.h"
#include "testing/pictures/group_pictures.h"
#include "testing/pictures/posted_pictures.h"

namespace tieba {
namespace {

constexpr int set_size = 100;

enum class Reader { zbar, zxing, chain };

struct Screening {
  const char* name;
  Reader reader;
  FurtherReadings further;
};

const std::vector<Sharpening> earlier_trio{{&gaussian_1, 3}, {&gaussian_1, 5}, {&gaussian_2_2, 1}};

// ZBar alone and ZXing-cpp alone, then each stage of the screening, one
// reading added at a time; the last two show what the gate and the choice of
// sharpened copies are worth. "before" is the screening without the readings
// of light codes and without the faint search; "inverted" adds the former.
const std::vector<Screening> screenings{
    {"zbar", Reader::zbar, {}},
    {"zxing", Reader::zxing, {}},
    {"pair",
     Reader::chain,
     {.inverted = false, .sharpenings = {}, .cutouts = false, .contrast = false}},
    {"sharp_ungated",
     Reader::chain,
     {.inverted = false, .cutouts = false, .gate_sharpened = false, .contrast = false}},
    {"sharp_gated",
     Reader::chain,
     {.inverted = false, .cutouts = false, .faint_gate = false, .contrast = false}},
    {"cutouts", Reader::chain, {.inverted = false, .faint_gate = false, .contrast = false}},
    {"before", Reader::chain, {.inverted = false, .faint_gate = false}},
    {"inverted", Reader::chain, {.faint_gate = false}},
    {"whole", Reader::chain, {}},
    {"all_ungated", Reader::chain, {.gate_sharpened = false}},
    {"trio_cutouts", Reader::chain, {.sharpenings = earlier_trio, .contrast = false}},
};
constexpr std::size_t whole = 8;  // the screening the program does
constexpr std::size_t before = 6, pair = 2, ungated = 9;

std::vector<std::string> screen(const GreyImage& picture, const Screening& screening) {
  switch (screening.reader) {
    case Reader::zbar:
      return invitations(scan_symbols(picture));
    case Reader::zxing:
      return invitations(read_qr_codes(picture));
    case Reader::chain:
      break;
  }
  return invitations_in(picture, screening.further);
}

const std::vector<std::string>& bodies_without_code() {
  static const std::vector<std::string> set = [] {
    std::vector<std::string> bodies;
    for (int i = 0; i < set_size; ++i) bodies.push_back(testing::photo_without_code(i));
    return bodies;
  }();
  return set;
}

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

// Every stage on each picture in turn, so that other load on the machine
// weighs on all alike. "ratio" is the whole screening over decode and ZBar,
// "ratio_before" the screening without the light codes' readings and the
// faint search.
void no_code_cost(benchmark::State& state, const std::vector<std::string>& bodies) {
  std::vector<double> seconds(screenings.size());
  for (auto _ : state) {
    for (const std::string& body : bodies) {
      for (std::size_t s = 0; s < screenings.size(); ++s) {
        const double start = thread_seconds();
        const auto found = screen(decode_grey(body), screenings[s]);
        seconds[s] += thread_seconds() - start;
        if (!found.empty()) state.SkipWithError("a picture without a code has an invitation");
      }
    }
  }
  const double pictures = double(state.iterations()) * bodies.size();
  for (std::size_t s = 0; s < screenings.size(); ++s) {
    state.counters[std::string(screenings[s].name) + "_ms"] = 1000 * seconds[s] / pictures;
  }
  state.counters["ratio_pct"] = 100 * seconds[whole] / seconds[0];
  state.counters["ratio_before_pct"] = 100 * seconds[before] / seconds[0];
}

void BM_NoCodeCost(benchmark::State& state) { no_code_cost(state, bodies_without_code()); }
BENCHMARK(BM_NoCodeCost)->Iterations(3)->Unit(benchmark::kMillisecond);

// Photographed screens, posters and chat screenshots without a code.
void BM_PostedNoCodeCost(benchmark::State& state) {
  static const std::vector<std::string> bodies = [] {
    std::vector<std::string> set;
    for (int i = 0; i < 60; ++i) set.push_back(testing::posted_without_code(i).jpeg);
    return set;
  }();
  no_code_cost(state, bodies);
}
BENCHMARK(BM_PostedNoCodeCost)->Iterations(1)->Unit(benchmark::kMillisecond);

// The set is seeds 0 to 199; the readings were tuned on it, so seeds from
// 200 on show what they find on pictures they were not tuned on.
void BM_DistortedInvitationsFound(benchmark::State& state) {
  const unsigned first = unsigned(state.range(0));
  std::vector<int> found(screenings.size());
  for (auto _ : state) {
    for (unsigned seed = first; seed < first + testing::distorted_set_size; ++seed) {
      const testing::HardPicture hard = testing::hard_invitation(seed);
      const GreyImage picture = decode_grey(hard.jpeg);
      for (std::size_t s = 0; s < screenings.size(); ++s) {
        const auto codes = screen(picture, screenings[s]);
        found[s] += codes.size() == 1 && codes[0] == hard.data;
      }
    }
  }
  state.counters["pictures"] = testing::distorted_set_size;
  for (std::size_t s = 0; s < screenings.size(); ++s) {
    state.counters[screenings[s].name] = found[s] / double(state.iterations());
  }
}
BENCHMARK(BM_DistortedInvitationsFound)
    ->Arg(0)
    ->Arg(200)
    ->Arg(400)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The second set, pictures as people post them: the same readings, per kind.
void BM_PostedInvitationsFound(benchmark::State& state) {
  const unsigned first = unsigned(state.range(0));
  std::vector<int> found(screenings.size());
  std::vector<std::array<int, 3>> by_kind(screenings.size());
  for (auto _ : state) {
    for (unsigned seed = first; seed < first + testing::posted_set_size; ++seed) {
      const testing::PostedPicture posted = testing::posted_invitation(seed);
      const GreyImage picture = decode_grey(posted.jpeg);
      for (std::size_t s = 0; s < screenings.size(); ++s) {
        const auto codes = screen(picture, screenings[s]);
        const bool right = codes.size() == 1 && codes[0] == posted.data;
        found[s] += right;
        by_kind[s][int(posted.kind)] += right;
        if (!codes.empty() && !right) state.SkipWithError("a code was read wrong");
      }
    }
  }
  state.counters["pictures"] = testing::posted_set_size;
  for (std::size_t s = 0; s < screenings.size(); ++s) {
    const std::string name = screenings[s].name;
    state.counters[name] = found[s] / double(state.iterations());
    state.counters[name + "_photo"] = by_kind[s][0];
    state.counters[name + "_poster"] = by_kind[s][1];
    state.counters[name + "_chat"] = by_kind[s][2];
  }
}
BENCHMARK(BM_PostedInvitationsFound)
    ->Arg(0)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Decoded, or empty when the decoder refuses it (for its size, until
// larger pictures are shrunk while decoded).
GreyImage decoded_or_empty(const std::string& body) {
  try {
    return decode_grey(body);
  } catch (const Failure&) {
    return {};
  }
}

// WeChat group pictures, per kind: found when the invitations read are all
// the picture's and at least one; "both" counts banners with both codes;
// "slowest" is the longest a picture took to decode and screen.
// The misses of seeds 0 to 3 * group_set_size - 1 were looked at while the
// readings of light codes were made; those from there on were not.
void BM_GroupInvitationsFound(benchmark::State& state) {
  const unsigned first = unsigned(state.range(0)), count = unsigned(state.range(1));
  const std::vector<std::size_t> shown{0, 1, before, before + 1, whole};
  std::vector<std::array<int, testing::group_kinds>> by_kind(shown.size());
  std::vector<int> found(shown.size()), both(shown.size());
  int refused = 0;
  double slowest = 0;  // decoding and the whole screening of one picture
  for (auto _ : state) {
    for (unsigned seed = first; seed < first + count; ++seed) {
      const testing::GroupPicture group = testing::group_invitation(seed);
      const double start = thread_seconds();
      const GreyImage picture = decoded_or_empty(group.body);
      if (!picture.pixels.empty()) benchmark::DoNotOptimize(invitations_in(picture));
      slowest = std::max(slowest, thread_seconds() - start);
      refused += picture.pixels.empty();
      for (std::size_t s = 0; s < shown.size(); ++s) {
        const auto codes = picture.pixels.empty() ? std::vector<std::string>{}
                                                  : screen(picture, screenings[shown[s]]);
        bool right = !codes.empty();
        for (const std::string& code : codes) {
          right &= std::count(group.data.begin(), group.data.end(), code) == 1;
        }
        if (!codes.empty() && !right) state.SkipWithError("a code was read wrong");
        found[s] += right;
        both[s] += right && codes.size() == 2;
        by_kind[s][int(group.kind)] += right;
      }
    }
  }
  state.counters["pictures"] = count;
  state.counters["refused"] = refused;
  state.counters["slowest_ms"] = 1000 * slowest;
  for (std::size_t s = 0; s < shown.size(); ++s) {
    const std::string name = screenings[shown[s]].name;
    state.counters[name] = found[s];
    state.counters[name + "_both"] = both[s];
    for (unsigned k = 0; k < testing::group_kinds; ++k) {
      std::string kind = testing::kind_name(testing::GroupKind(k));
      for (char& c : kind) c = c == ' ' || c == ',' || c == '-' ? '_' : c;
      state.counters[name + "_" + kind] = by_kind[s][k];
    }
  }
}
BENCHMARK(BM_GroupInvitationsFound)
    ->Args({0, testing::group_set_size})
    ->Args({testing::group_set_size, 2 * testing::group_set_size})
    ->Args({3 * testing::group_set_size, 2 * testing::group_set_size})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The group kinds without a code (those the decoder takes).
void BM_GroupNoCodeCost(benchmark::State& state) {
  static const std::vector<std::string> bodies = [] {
    std::vector<std::string> set;
    for (unsigned i = 0; i < testing::group_set_size; ++i) {
      std::string body = testing::group_without_code(i).body;
      if (!decoded_or_empty(body).pixels.empty()) set.push_back(std::move(body));
    }
    return set;
  }();
  no_code_cost(state, bodies);
}
BENCHMARK(BM_GroupNoCodeCost)->Iterations(1)->Unit(benchmark::kMillisecond);

// The parts that every picture without a code pays for once ZXing-cpp has
// read nothing: a sharpened copy of a 580 × 776 raster, and the finder search.
void BM_SharpenedCopy580(benchmark::State& state) {
  const GreyImage picture = decode_grey(bodies_without_code()[0]);
  const Sharpening how{state.range(0) == 1 ? &gaussian_1 : &gaussian_2_2, 3};
  for (auto _ : state) benchmark::DoNotOptimize(sharpened(picture, how));
}
BENCHMARK(BM_SharpenedCopy580)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_FinderSearch580(benchmark::State& state) {
  const GreyImage picture = decode_grey(bodies_without_code()[0]);
  for (auto _ : state) benchmark::DoNotOptimize(finder_patterns(picture));
}
BENCHMARK(BM_FinderSearch580)->Unit(benchmark::kMicrosecond);

long status_kib(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  }
  return -1;
}

// How far the resident size of a child process rises, in kibibytes, while
// it screens the raster: the heap left free by making the picture goes back
// to the system first, and the peak starts again from there.
long child_rise_kib(const GreyImage& picture, const Screening& screening) {
  int channel[2];
  if (pipe(channel) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long start = status_kib("VmRSS:");
    benchmark::DoNotOptimize(screen(picture, screening));
    const long peak = status_kib("VmHWM:") - start;
    _exit(write(channel[1], &peak, sizeof peak) == sizeof peak ? 0 : 1);
  }
  close(channel[1]);
  long peak = -1;
  if (read(channel[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return peak;
}

// A large photo-like raster without a code: what the further readings,
// with the sharpened copies ungated, cost beyond ZBar and ZXing-cpp's first
// reading, in CPU and in peak memory.
void BM_FurtherReadingsOnLargeRaster(benchmark::State& state) {
  const int side = int(state.range(0));
  testing::PhotoLook look{.width = side, .height = side, .seed = 77};
  const GreyImage picture = decode_grey(testing::encode_jpeg(testing::photo_with_codes({}, look)));
  const Screening& pair_only = screenings[pair];
  const Screening& all_ungated = screenings[ungated];
  double pair_seconds = 0, whole_seconds = 0;
  for (auto _ : state) {
    const double start = thread_seconds();
    benchmark::DoNotOptimize(screen(picture, pair_only));
    const double middle = thread_seconds();
    benchmark::DoNotOptimize(screen(picture, all_ungated));
    pair_seconds += middle - start;
    whole_seconds += thread_seconds() - middle;
  }
  state.counters["pair_ms"] = 1000 * pair_seconds / state.iterations();
  state.counters["further_ms"] = 1000 * (whole_seconds - pair_seconds) / state.iterations();
  const long pair_kib = child_rise_kib(picture, pair_only);
  const long whole_kib = child_rise_kib(picture, all_ungated);
  if (pair_kib < 0 || whole_kib < 0) state.SkipWithError("screening in a child failed");
  state.counters["pair_MiB"] = pair_kib / 1024.0;
  state.counters["further_MiB"] = (whole_kib - pair_kib) / 1024.0;
}
BENCHMARK(BM_FurtherReadingsOnLargeRaster)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// Pictures tiled with finder patterns: decoding and the whole screening,
// side by side with decoding and ZBar alone, and whether ZBar's invitation
// over the flood is found.
void BM_FloodScreening(benchmark::State& state) {
  const testing::FloodCase& flood = testing::flood_cases[std::size_t(state.range(0))];
  state.SetLabel(flood.name);
  const std::string body = testing::flood_body(flood);
  double zbar_seconds = 0, whole_seconds = 0;
  bool found = false;
  for (auto _ : state) {
    const double start = thread_seconds();
    benchmark::DoNotOptimize(scan_symbols(decode_grey(body)));
    const double middle = thread_seconds();
    found = !invitations_in(decode_grey(body)).empty();
    zbar_seconds += middle - start;
    whole_seconds += thread_seconds() - middle;
  }
  state.counters["KB"] = body.size() / 1000.0;
  state.counters["zbar_ms"] = 1000 * zbar_seconds / state.iterations();
  state.counters["whole_ms"] = 1000 * whole_seconds / state.iterations();
  state.counters["found"] = found;
  if (found != flood.code) state.SkipWithError("the flood's invitation is missed or made up");
}
BENCHMARK(BM_FloodScreening)
    ->DenseRange(0, int(testing::flood_cases.size()) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tieba
