// The cost of one row of the index of the codes found, as the day's index
// grows: it is read back, parsed, written whole and renamed each time. And
// the walk's first row, which also reads 30 earlier days' indexes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "record/archive.h"
#include "record/index.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

Detection detection(int n) {
  const std::string id = std::to_string(n);
  return {.found = {{2026, 12, 18}, 9, 30, 0},
          .file = "abcdefghijklmnop_2026-12-17.jpg",
          .invitation = "https://weixin.qq.com/g/AwYAAHxx-" + id,
          .thread = "https://tieba.baidu.com/p/91234" + id,
          .post_date = "2026-12-17",
          .picture = "http://tiebapic.baidu.com/forum/w%3D580/sign=8c1f3a" + id + ".jpg"};
}

// An index of `rows` rows in the archive folder of `day`.
void fill(const std::filesystem::path& work, const std::string& day, int rows) {
  std::vector<CsvRecord> table{CsvRecord(index_columns.begin(), index_columns.end())};
  for (int i = 0; i < rows; ++i) table.push_back(index_row(detection(i), ""));
  std::filesystem::create_directories(archive_folder(work, day));
  std::ofstream(archive_folder(work, day) / index_name, std::ios::binary) << csv_text(table);
}

void BM_AddToADayIndex(benchmark::State& state) {
  testing::TempDir work;
  fill(work.path(), "2026-12-18", static_cast<int>(state.range(0)));
  const std::filesystem::path path = archive_folder(work.path(), "2026-12-18") / index_name;
  const std::string before = testing::read_file(path);
  CodeIndex index(work.path(), "2026-12-18", [](const std::string&) {});
  index.add(detection(-1));  // reads the (absent) earlier days
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
    state.ResumeTiming();
    index.add(detection(-2));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(before.size()));
}
BENCHMARK(BM_AddToADayIndex)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FirstRowOfAWalkAfterThirtyDays(benchmark::State& state) {
  testing::TempDir work;
  for (int day = 1; day <= 30; ++day) {
    fill(work.path(), "2026-11-" + std::string(day < 10 ? "0" : "") + std::to_string(day),
         static_cast<int>(state.range(0)));
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(archive_folder(work.path(), "2026-12-18"));
    state.ResumeTiming();
    CodeIndex(work.path(), "2026-12-18", [](const std::string&) {}).add(detection(1));
  }
}
BENCHMARK(BM_FirstRowOfAWalkAfterThirtyDays)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tieba
