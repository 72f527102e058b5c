// The card reading's cost, each measured in a child process: loading the
// recogniser's models, and reading the cards of the archived pictures of
// each kind of the tuning seeds (processor time a picture, all threads'
// together, against the wall time; the memory the models and the reading
// add at their peak).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "child_memory.h"
#include "platform/clock.h"
#include "platform/ocr_models.h"
#include "screen/card_reading.h"
#include "screen/recogniser.h"
#include "screen/second_scan.h"
#include "testing/fakes.h"
#include "testing/pictures/cards.h"

namespace tieba {
namespace {

struct Archived {
  testing::CardPicture card;
  GreyImage raster;
  std::vector<ReadCode> codes;
};

std::vector<Archived> archived_of_kind(const std::string& kind) {
  std::vector<Archived> pictures;
  testing::FakeInterrupts interrupts;
  for (unsigned seed = 0; seed < testing::card_tuning_seeds; ++seed) {
    testing::CardPicture card = testing::card_picture(seed);
    if (card.kind != kind) continue;
    GreyImage raster = decode_grey(card.body);
    std::vector<ReadCode> codes = invitation_codes_in(raster, interrupts);
    if (!codes.empty()) pictures.push_back({std::move(card), std::move(raster), std::move(codes)});
  }
  return pictures;
}

bool load_models() {
  const Recogniser chinese{std::string(ocr_chinese)};
  const Recogniser english{std::string(ocr_english)};
  return true;
}

void BM_CardModelsLoad(benchmark::State& state) {
  for (auto _ : state) {
    const Memory memory = in_child(load_models);
    if (!memory.ok) {
      state.SkipWithError("loading the models failed");
      break;
    }
    state.counters["cpu_ms"] = memory.cpu_s * 1000;
    state.counters["added_MiB"] = (memory.peak_kib - memory.start_kib) / 1024;
  }
}
BENCHMARK(BM_CardModelsLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

// A picture's processor time is the child's, its models' load taken away.
void BM_CardReadingPerPicture(benchmark::State& state) {
  const std::string kind = testing::card_kinds()[state.range(0)];
  state.SetLabel(kind);
  const std::vector<Archived> pictures = archived_of_kind(kind);
  for (auto _ : state) {
    const Memory load = in_child(load_models);
    const Memory reading = in_child([&] {
      testing::FakeInterrupts interrupts;
      CardReader reader;
      for (const Archived& p : pictures) {
        reader.read(p.raster, p.codes, *parse_date(p.card.post_date), interrupts);
      }
      return true;
    });
    if (!load.ok || !reading.ok || pictures.empty()) {
      state.SkipWithError("reading the cards failed");
      break;
    }
    state.counters["pictures"] = double(pictures.size());
    state.counters["cpu_ms_per_picture"] = (reading.cpu_s - load.cpu_s) * 1000 / pictures.size();
    state.counters["added_MiB"] = (reading.peak_kib - reading.start_kib) / 1024;
  }
}
BENCHMARK(BM_CardReadingPerPicture)->DenseRange(0, 10)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tieba
