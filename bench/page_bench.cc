// The cost of writing the page of codes, img_ewm/index.html, with 30 days
// of 1,000 index rows each and every archive copy on the disk: each day's
// rows carry `range(0)` texts, half of them new that day and half posted
// the day before again, each in 1000 / range(0) threads. The page then
// shows the codes of the last eight days.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "record/page.h"
#include "testing/code_pages.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

constexpr Date kToday{2026, 12, 18};
constexpr int kDays = 30, kRows = 1000;

std::string code(int n) { return "https://weixin.qq.com/g/AwYAAHxx-" + std::to_string(100000 + n); }

// The days before `kToday`, as described above.
void fill(const std::filesystem::path& work, int texts) {
  const int fresh = texts / 2;
  for (int d = kDays - 1; d >= 0; --d) {
    const std::string day = format_date(days_before(kToday, d));
    const std::string posted_before = format_date(days_before(kToday, d + 1));
    const int first = (kDays - 1 - d) * fresh;  // the day's first new text
    std::vector<testing::IndexedCode> codes;
    for (int row = 0; row < kRows; ++row) {
      const int text = row % texts;
      const bool again = text >= fresh;
      const std::string file = std::to_string(row) + "_" + day + ".jpg";
      codes.push_back({code(again ? first - fresh + text - fresh : first + text),
                       "https://tieba.baidu.com/p/9" + std::to_string(d * kRows + row),
                       again ? posted_before : day, file});
    }
    testing::write_day(work, day, codes);
  }
}

void BM_PageAfterAWalk(benchmark::State& state) {
  testing::TempDir work;
  fill(work.path(), static_cast<int>(state.range(0)));
  CodePage page(work.path());
  page.write(kToday);  // the run's earlier walks drew the codes
  for (auto _ : state) page.write(kToday);
}
BENCHMARK(BM_PageAfterAWalk)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_FirstPageOfARun(benchmark::State& state) {
  testing::TempDir work;
  fill(work.path(), static_cast<int>(state.range(0)));
  for (auto _ : state) CodePage(work.path()).write(kToday);
}
BENCHMARK(BM_FirstPageOfARun)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tieba
