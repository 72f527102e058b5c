// Screening of one picture: a 580-pixel-wide JPEG with one QR code, decoded
// and scanned against the scan alone of the same raster; and the peak memory
// of screening a 4000×4000 JPEG, measured in a child process so that making
// the picture does not count.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "screen/decode.h"
#include "screen/scan.h"
#include "testing/pictures.h"

namespace tieba {
namespace {

constexpr char invite[] = "https://weixin.qq.com/g/AwYAAHxx-Hb9";

const std::string& picture_580() {
  static const std::string body = testing::encode_jpeg(testing::qr_picture({invite}));
  return body;
}

bool found_one(benchmark::State& state, const std::vector<std::string>& symbols) {
  if (symbols.size() == 1 && symbols[0] == invite) return true;
  state.SkipWithError("the code was not found");
  return false;
}

void BM_DecodeAndScan580(benchmark::State& state) {
  const std::string& body = picture_580();
  for (auto _ : state) {
    if (!found_one(state, scan_symbols(decode_grey(body)))) break;
  }
}
BENCHMARK(BM_DecodeAndScan580)->Unit(benchmark::kMillisecond);

void BM_ScanAlone580(benchmark::State& state) {
  const GreyImage image = decode_grey(picture_580());
  for (auto _ : state) {
    if (!found_one(state, scan_symbols(image))) break;
  }
}
BENCHMARK(BM_ScanAlone580)->Unit(benchmark::kMillisecond);

void BM_DecodeAlone580(benchmark::State& state) {
  const std::string& body = picture_580();
  for (auto _ : state) benchmark::DoNotOptimize(decode_grey(body));
}
BENCHMARK(BM_DecodeAlone580)->Unit(benchmark::kMillisecond);

// Kibibytes of a "VmRSS:"-style line of /proc/self/status.
double status_kib(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
  }
  return 0;
}

struct Memory {
  double start_kib = 0;  // resident when the work began
  double peak_kib = 0;   // highest resident size while it ran
  bool ok = false;
};

Memory in_child(const std::function<bool()>& work) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    Memory memory{status_kib("VmRSS:"), 0, false};
    memory.ok = work();
    memory.peak_kib = status_kib("VmHWM:");
    const bool sent = write(channel[1], &memory, sizeof memory) == sizeof memory;
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  Memory memory;
  const bool got = read(channel[0], &memory, sizeof memory) == sizeof memory;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!got) memory.ok = false;
  return memory;
}

void BM_PeakMemory4000(benchmark::State& state) {
  const std::string body = testing::encode_jpeg(testing::qr_picture({invite}, 4000, 4000));
  for (auto _ : state) {
    const Memory memory = in_child([&] { return scan_symbols(decode_grey(body)).size() == 1; });
    if (!memory.ok) {
      state.SkipWithError("screening in the child failed");
      break;
    }
    state.counters["body_MiB"] = body.size() / 1048576.0;
    state.counters["start_MiB"] = memory.start_kib / 1024;
    state.counters["peak_MiB"] = memory.peak_kib / 1024;
    state.counters["added_MiB"] = (memory.peak_kib - memory.start_kib) / 1024;
  }
}
BENCHMARK(BM_PeakMemory4000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tieba
