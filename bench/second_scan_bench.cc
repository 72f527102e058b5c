// The second reading with ZXing-cpp: what it costs on pictures without any
// code, on top of ZBar's scan of the same decoded raster, and how many of a
// set of turned, skewed, blurred invitation codes each reader and the pair
// find.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "screen/decode.h"
#include "screen/invitation.h"
#include "screen/scan.h"
#include "screen/second_scan.h"
#include "testing/distorted_pictures.h"

namespace tieba {
namespace {

constexpr int set_size = 100;

// Photographs and screenshots without a code, 580 pixels wide, decoded once.
const std::vector<GreyImage>& pictures_without_code() {
  static const std::vector<GreyImage> set = [] {
    std::vector<GreyImage> pictures;
    for (int i = 0; i < set_size; ++i) {
      const testing::PhotoLook look{
          .seed = 5000u + i, .blur = (i % 3) * 0.5, .shade = (i % 4) * 0.15};
      pictures.push_back(
          decode_grey(testing::encode_jpeg(testing::photo_with_codes({}, look), 50 + i % 26)));
    }
    return pictures;
  }();
  return set;
}

void BM_NoCodeScreening(benchmark::State& state) {
  const bool second_pass = state.range(0) == 1;
  const std::vector<GreyImage>& pictures = pictures_without_code();
  for (auto _ : state) {
    for (const GreyImage& picture : pictures) {
      const auto found = second_pass ? invitations_in(picture) : invitations(scan_symbols(picture));
      if (!found.empty()) state.SkipWithError("a picture without a code has an invitation");
    }
  }
  state.SetLabel(second_pass ? "ZBar, then ZXing-cpp" : "ZBar only");
  state.counters["per_picture"] = benchmark::Counter(
      set_size, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NoCodeScreening)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Both, picture by picture, so that other load on the machine weighs on
// either side alike.
void BM_SecondPassOverhead(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration zbar{}, second{};
  for (auto _ : state) {
    for (const GreyImage& picture : pictures_without_code()) {
      const auto start = Clock::now();
      benchmark::DoNotOptimize(scan_symbols(picture));
      const auto middle = Clock::now();
      benchmark::DoNotOptimize(read_qr_codes(picture));
      zbar += middle - start;
      second += Clock::now() - middle;
    }
  }
  const double pictures = double(state.iterations()) * set_size;
  state.counters["zbar_ms"] = std::chrono::duration<double, std::milli>(zbar).count() / pictures;
  state.counters["zxing_ms"] = std::chrono::duration<double, std::milli>(second).count() / pictures;
  state.counters["overhead_pct"] = 100.0 * second.count() / zbar.count();
}
BENCHMARK(BM_SecondPassOverhead)->Unit(benchmark::kMillisecond);

void BM_DistortedInvitationsFound(benchmark::State& state) {
  int zbar = 0, zxing = 0, pair = 0;
  for (auto _ : state) {
    for (unsigned seed = 0; seed < testing::distorted_set_size; ++seed) {
      const GreyImage picture = decode_grey(testing::distorted_invitation(seed).jpeg);
      zbar += !invitations(scan_symbols(picture)).empty();
      zxing += !invitations(read_qr_codes(picture)).empty();
      pair += !invitations_in(picture).empty();
    }
  }
  const double total = double(state.iterations()) * testing::distorted_set_size / 100;
  state.counters["pictures"] = testing::distorted_set_size;
  state.counters["zbar_pct"] = zbar / total;
  state.counters["zxing_pct"] = zxing / total;
  state.counters["pair_pct"] = pair / total;
}
BENCHMARK(BM_DistortedInvitationsFound)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tieba
