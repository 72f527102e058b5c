// Lines out of one read that holds them all, as a pipe can deliver them: the
// cost per byte should not grow with the size of the read.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/line_reader.h"

namespace tieba {
namespace {

void BM_ManyLinesInOneRead(benchmark::State& state, const std::string& line) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  std::string input;
  while (input.size() < size) input += line;
  for (auto _ : state) {
    bool given = false;
    LineReader reader([&](std::string& buffer) {
      if (given) return false;
      buffer += input;
      return given = true;
    });
    std::size_t lines = 0;
    while (reader.read_line()) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

BENCHMARK_CAPTURE(BM_ManyLinesInOneRead, empty_lines, std::string("\n"))
    ->RangeMultiplier(4)
    ->Range(16 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ManyLinesInOneRead, page_counts, std::string("12\r\n"))
    ->RangeMultiplier(4)
    ->Range(16 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tieba
