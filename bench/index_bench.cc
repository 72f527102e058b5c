// The cost of one row of the index of the codes found as the day's index
// grows, and of the first row of a run after a year of earlier days, which
// reads their indexes. Run each one alone (--benchmark_filter) for its
// peak_rss_mib: the peak resident size of the whole process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "record/archive.h"
#include "record/index.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

constexpr Date run_date{2026, 12, 18};

// 16 characters that look drawn at random, as the tail of a real code's
// text does, so that lookups by text meet no order of the benchmark's own.
std::string code_of(long long n) {
  static constexpr char letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::uint64_t x = static_cast<std::uint64_t>(n) + 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  x ^= x >> 31;
  std::string code;
  for (int i = 0; i < 16; ++i, x >>= 4) code += letters[(x & 15) + 16 * (i % 4)];
  return code;
}

IndexRow detection(long long n) {
  const std::string id = std::to_string(n);
  return {.found = format_date_time({run_date, 9, 30, 0}),
          .file = "abcdefghijklmnop_2026-12-17.jpg",
          .invitation = "https://weixin.qq.com/g/" + code_of(n),
          .thread = "https://tieba.baidu.com/p/91234" + id,
          .post_date = "2026-12-17",
          .picture = "http://tiebapic.baidu.com/forum/w%3D580/sign=8c1f3a" + id + ".jpg",
          .title = "互粉交友群 " + id};
}

// An index of `rows` rows in the archive folder of `day`, whose texts are
// numbered from `first`; written row by row, so that the benchmark's peak
// memory is the index's, not this setup's.
void fill(const std::filesystem::path& work, const std::string& day, long long first, int rows) {
  std::filesystem::create_directories(archive_folder(work, day));
  std::ofstream out(archive_folder(work, day) / index_name, std::ios::binary);
  out << csv_text({index_header()});
  for (int i = 0; i < rows; ++i) {
    const IndexRow line = detection(first + i);
    out << csv_line(
        index_record(written_row(line, "", latest_expiry(line.post_date)), written_places()));
  }
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Rows added one after another to a day that already holds range(0) rows.
void BM_AddToADayIndex(benchmark::State& state) {
  testing::TempDir work;
  fill(work.path(), format_date(run_date), 0, static_cast<int>(state.range(0)));
  CodeIndex index(work.path(), format_date(run_date), [](const std::string&) {});
  long long n = -1;
  index.add(detection(n--));  // the run's first row reads what there is
  for (auto _ : state) index.add(detection(n--));
  state.counters["peak_rss_mib"] = peak_rss_mib();
}
BENCHMARK(BM_AddToADayIndex)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first row of a run after 365 earlier days of range(0) rows each: the
// same texts every day (range(1) == 0), as spammers repost them, or new
// texts every day (range(1) == 1).
void BM_FirstRowAfterAYear(benchmark::State& state) {
  testing::TempDir work;
  const int rows = static_cast<int>(state.range(0));
  for (int day = 1; day <= 365; ++day) {
    fill(work.path(), format_date(days_before(run_date, day)),
         state.range(1) == 0 ? 0 : static_cast<long long>(day) * rows, rows);
  }
  state.counters["setup_rss_mib"] = peak_rss_mib();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(archive_folder(work.path(), format_date(run_date)));
    state.ResumeTiming();
    CodeIndex(work.path(), format_date(run_date), [](const std::string&) {}).add(detection(1));
  }
  state.counters["peak_rss_mib"] = peak_rss_mib();
}
BENCHMARK(BM_FirstRowAfterAYear)
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace tieba
