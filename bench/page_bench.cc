// The cost of writing the page of codes, img_ewm/index.html, with 30 days
// of 1,000 index rows each and every archive copy on the disk: each day's
// rows carry `range(0)` texts, half of them new that day and half posted
// the day before again, each in 1000 / range(0) threads. The page then
// shows the codes of the last eight days, 4 * range(0) of them, with the
// 8,000 rows of those days as links.
//
// After a walk: the run wrote the page before, and the walk added 20 rows
// to the day's index, 10 of them with 5 codes not seen before. The first
// page of a run reads every index and draws every code.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "record/csv.h"
#include "record/index.h"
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

// Adds the rows of walk `n` to the day's index, as the index appends them.
void add_walk(const std::filesystem::path& work, int n) {
  const std::string day = format_date(kToday);
  std::ofstream index(work / "img_ewm" / day / "index.csv", std::ios::binary | std::ios::app);
  for (int row = 0; row < 20; ++row) {
    const std::string text = row < 10 ? code(row) : code(-1 - (n * 5 + row % 5));
    const std::string file = std::to_string(n) + "-" + std::to_string(row) + "_" + day + ".jpg";
    const IndexRow line{.found = format_date_time({kToday, 12, 0, 0}),
                        .file = file,
                        .invitation = text,
                        .thread = "https://tieba.baidu.com/p/8" + std::to_string(n * 20 + row),
                        .post_date = day,
                        .picture = "http://tiebapic.baidu.com/forum/pic/item/x.jpg",
                        .title = "互粉交友群"};
    index << csv_line(index_record(written_row(line, "", latest_expiry(day)), written_places()));
    std::ofstream(work / "img_ewm" / day / file, std::ios::binary) << "\xFF\xD8";
  }
}

void BM_PageAfterAWalk(benchmark::State& state) {
  testing::TempDir work;
  fill(work.path(), static_cast<int>(state.range(0)));
  CodePage page(work.path());
  page.write(kToday);  // after the run's earlier walks
  int walk = 0;
  for (auto _ : state) {
    state.PauseTiming();
    add_walk(work.path(), ++walk);
    state.ResumeTiming();
    page.write(kToday);
  }
  state.counters["page_bytes"] =
      static_cast<double>(std::filesystem::file_size(work.path() / "img_ewm" / page_name));
}
BENCHMARK(BM_PageAfterAWalk)->Arg(20)->Arg(200)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_FirstPageOfARun(benchmark::State& state) {
  testing::TempDir work;
  fill(work.path(), static_cast<int>(state.range(0)));
  for (auto _ : state) CodePage(work.path()).write(kToday);
}
BENCHMARK(BM_FirstPageOfARun)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tieba
