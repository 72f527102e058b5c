// A year of history: 365 earlier days of 5,000 index rows each (or 30 of
// 1,000), as a run that finds codes every day leaves them. Each day half of
// its rows show codes new that day and half show the day before's again,
// each code posted on the day it was first found or the day before. The
// archive copies of the last 15 days are on the disk.
//
// The first row of a run reads every earlier day; the first page reads the
// days after those and draws the codes it shows; a later page reads only
// what changed. Run each one alone (--benchmark_filter) for peak_rss_mib,
// the peak resident size of the whole process, the year's files written
// row by row before.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "record/archive.h"
#include "record/csv.h"
#include "record/index.h"
#include "record/page.h"
#include "record/record.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;

constexpr Date kToday{2026, 12, 18};

std::string code(long long n) {
  return "https://weixin.qq.com/g/AwYAA-" + std::to_string(100000000 + n);
}

// Day `before` days before kToday, with `rows` rows.
void fill_day(const fs::path& work, int before, int rows, bool copies) {
  const std::string day = format_date(days_before(kToday, before));
  const fs::path folder = archive_folder(work, day);
  fs::create_directories(folder);
  std::ofstream out(folder / index_name, std::ios::binary);
  out << csv_text({index_header()});
  const long long first = -static_cast<long long>(before) * rows;  // the day's first new code
  for (int row = 0; row < rows; ++row) {
    const bool again = row % 2 == 1;  // one of the day before's codes
    const long long n = (again ? first + rows : first) + row / 2;
    const int posted = before + (again ? 1 : 0) + (row / 2) % 2;
    const std::string file = "r" + std::to_string(row) + "abcdefghijklm_" + day + ".jpg";
    const IndexRow line{
        .found = day + " 09:30:00",
        .file = file,
        .invitation = code(n),
        .thread = "https://tieba.baidu.com/p/8" + std::to_string(row * 400 + before),
        .post_date = format_date(days_before(kToday, posted)),
        .picture =
            "http://tiebapic.baidu.com/forum/w%3D580/sign=8c1f3a" + std::to_string(row) + ".jpg",
        .title = "互粉交友群 第" + std::to_string(row) + "帖"};
    out << csv_line(
        index_record(written_row(line, "", latest_expiry(line.post_date)), written_places()));
    if (copies) std::ofstream(folder / file, std::ios::binary) << "\xFF\xD8";
  }
}

void fill(const fs::path& work, int days, int rows) {
  for (int before = days; before >= 1; --before) fill_day(work, before, rows, before <= 15);
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A code found today: n 0 one of yesterday's again, the others new.
IndexRow found_today(int n) {
  return {.found = format_date(kToday) + " 10:00:00",
          .file = "zzzzzzzzzzzzz" + std::to_string(100 + n) + "_2026-12-18.jpg",
          .invitation = code(n == 0 ? -1 : 100000000 + n),
          .thread = "https://tieba.baidu.com/p/1",
          .post_date = "2026-12-18",
          .picture = "http://tiebapic.baidu.com/forum/w%3D580/sign=1.jpg",
          .title = "互粉"};
}

// The first row of a run, then the first page, as a run that finds a code
// at once does them; then the page after each of 20 codes more.
void BM_RunAfterHistory(benchmark::State& state) {
  testing::TempDir work;
  fill(work.path(), static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const double before = peak_rss_mib();
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  double first_row_ms = 0, first_page_ms = 0, next_page_ms = 0, next_page_cpu_ms = 0;
  for (auto _ : state) {
    fs::remove_all(archive_folder(work.path(), format_date(kToday)));
    const auto start = Clock::now();
    const auto earlier = EarlierDays::before_run(work.path() / "img_ewm", kToday);
    Record record(
        work.path(), format_date(kToday), [](const std::string&) {}, earlier);
    record.add_row(found_today(0));
    const auto row = Clock::now();
    CodePage page(work.path(), earlier);
    page.write(kToday);
    const auto first_page = Clock::now();
    first_row_ms += ms(row - start);
    first_page_ms += ms(first_page - row);
    for (int n = 1; n <= 20; ++n) {
      record.add_row(found_today(n));
      const auto written = Clock::now();
      const std::clock_t cpu = std::clock();
      page.write(kToday);
      next_page_ms += ms(Clock::now() - written) / 20;
      next_page_cpu_ms += 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC / 20;
    }
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["first_row_ms"] = first_row_ms / runs;
  state.counters["first_page_ms"] = first_page_ms / runs;
  state.counters["next_page_ms"] = next_page_ms / runs;
  state.counters["next_page_cpu_ms"] = next_page_cpu_ms / runs;
  state.counters["setup_rss_mib"] = before;
  state.counters["peak_rss_mib"] = peak_rss_mib();
  state.counters["page_mib"] =
      static_cast<double>(fs::file_size(work.path() / "img_ewm" / page_name)) / (1 << 20);
}
BENCHMARK(BM_RunAfterHistory)
    ->Args({30, 1000})
    ->Args({365, 5000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tieba
