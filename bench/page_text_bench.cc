// Page text of a GBK page of 8 to 128 KiB with one stray byte in the middle,
// and of one made of stray bytes only: the cost per byte should not grow with
// the size of the page.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/http.h"

namespace tieba {
namespace {

void BM_GbkPageWithOneStrayByte(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  std::string body;
  while (body.size() < size / 2) body += "\xc4\xe3";
  body += '\xff';
  while (body.size() < size) body += "\xc4\xe3";
  const HttpReply reply{.body = body, .charset = "gbk"};
  for (auto _ : state) benchmark::DoNotOptimize(page_text(reply));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_GbkPageWithOneStrayByte)->RangeMultiplier(4)->Range(8 << 10, 128 << 10);

void BM_GbkPageOfStrayBytes(benchmark::State& state) {
  const HttpReply reply{.body = std::string(static_cast<std::size_t>(state.range(0)), '\xff'),
                        .charset = "gbk"};
  for (auto _ : state) benchmark::DoNotOptimize(page_text(reply));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.body.size()));
}
BENCHMARK(BM_GbkPageOfStrayBytes)->RangeMultiplier(4)->Range(8 << 10, 128 << 10);

}  // namespace
}  // namespace tieba
