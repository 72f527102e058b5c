// Screening of one picture: a 580-pixel-wide JPEG with one QR code, decoded
// and scanned against the scan alone of the same raster; and the peak memory
// of screening a 4000×4000 JPEG, measured in a child process so that making
// the picture does not count; and the CPU and memory of screening pictures
// of few bytes that claim many pixels, of pictures shrunk while decoded and
// of a flood hidden from all but ZXing-cpp's smallest layer; and a walk's
// pictures against the floor of decoding and ZBar.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "platform/errors.h"
#include "screen/decode.h"
#include "screen/scan.h"
#include "screen/second_scan.h"
#include "testing/pictures/distorted_pictures.h"
#include "testing/pictures/flood_pictures.h"
#include "testing/pictures/large_pictures.h"
#include "testing/pictures/pictures.h"
#include "testing/pictures/posted_pictures.h"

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

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Memory {
  double start_kib = 0;  // resident when the work began
  double peak_kib = 0;   // highest resident size while it ran
  double cpu_s = 0;      // processor time the work took
  bool ok = false;
};

Memory in_child(const std::function<bool()>& work) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    malloc_trim(0);  // what making the picture freed is not counted as in use
    Memory memory{status_kib("VmRSS:"), 0, 0, false};
    const double cpu_start = cpu_seconds();
    memory.ok = work();
    memory.cpu_s = cpu_seconds() - cpu_start;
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

// Screening as a download gets it, in a child: decode, then every reading.
// Refused and screened both count as done; the counters say which, and how
// large a raster the decoder made.
void screen_in_child(benchmark::State& state, const std::string& body) {
  struct Outcome {
    bool refused = false;
    double raster_mp = 0;
  };
  for (auto _ : state) {
    int channel[2];
    if (pipe(channel) != 0) break;
    const Memory memory = in_child([&] {
      Outcome outcome;
      try {
        const GreyImage image = decode_grey(body);
        outcome.raster_mp = image.pixels.size() / 1e6;
        benchmark::DoNotOptimize(invitations_in(image));
      } catch (const Failure&) {
        outcome.refused = true;
      }
      return write(channel[1], &outcome, sizeof outcome) == sizeof outcome;
    });
    Outcome outcome;
    const bool got = read(channel[0], &outcome, sizeof outcome) == sizeof outcome;
    close(channel[0]);
    close(channel[1]);
    if (!memory.ok || !got) {
      state.SkipWithError("screening in the child failed");
      break;
    }
    state.counters["body_KiB"] = body.size() / 1024.0;
    state.counters["cpu_s"] = memory.cpu_s;
    state.counters["added_MiB"] = (memory.peak_kib - memory.start_kib) / 1024;
    state.counters["refused"] = outcome.refused;
    state.counters["raster_MP"] = outcome.raster_mp;
  }
}

void BM_ScreenFlatWebp16383x10923(benchmark::State& state) {
  screen_in_child(state, testing::flat_webp(16383, 10923));
}
BENCHMARK(BM_ScreenFlatWebp16383x10923)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScreenFlatPng13000(benchmark::State& state) {
  screen_in_child(state, testing::flat_png(13000, 13000));
}
BENCHMARK(BM_ScreenFlatPng13000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Argument: the picture's side.
void BM_Screen800ScanJpeg(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  screen_in_child(state, testing::flat_progressive_jpeg(side, side, 800));
}
BENCHMARK(BM_Screen800ScanJpeg)
    ->Arg(12000)
    ->Arg(4000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Argument: the number of AC scans of a 4000×4000 progressive JPEG.
void BM_ScreenManyScanJpeg4000(benchmark::State& state) {
  screen_in_child(state, testing::flat_progressive_jpeg(4000, 4000, int(state.range(0))));
}
BENCHMARK(BM_ScreenManyScanJpeg4000)
    ->Arg(10)
    ->Arg(100)
    ->Arg(500)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A baseline JPEG at the outer pixel bound: every block still costs its
// entropy decoding.
void BM_ScreenFlatJpeg13000(benchmark::State& state) {
  screen_in_child(state, testing::flat_jpeg(13000, 13000));
}
BENCHMARK(BM_ScreenFlatJpeg13000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScreenGifOnHugeScreen(benchmark::State& state) {
  screen_in_child(state, testing::encode_gif_on_screen(testing::blank_picture(8, 8), 13000, 13000));
}
BENCHMARK(BM_ScreenGifOnHugeScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

// The most a lossless picture can ask: a code-free photo-like ground at the
// raster bound, so that every further reading runs.
void BM_ScreenCodeFreePng2048(benchmark::State& state) {
  testing::PhotoLook look;
  look.width = look.height = 2048;
  screen_in_child(state, testing::encode_png(testing::photo_with_codes({}, look), false));
}
BENCHMARK(BM_ScreenCodeFreePng2048)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScreenCodeFreeJpeg6000x4500(benchmark::State& state) {
  testing::PhotoLook look;
  look.width = 6000;
  look.height = 4500;
  screen_in_child(state, testing::encode_jpeg(testing::photo_with_codes({}, look), 90));
}
BENCHMARK(BM_ScreenCodeFreeJpeg6000x4500)->Iterations(1)->Unit(benchmark::kMillisecond);

// A large photo-like JPEG with a code: decoded scaled down, then read.
void BM_ScreenJpeg6000x4500(benchmark::State& state) {
  screen_in_child(state, testing::encode_jpeg(testing::qr_picture({invite}, 6000, 4500), 90));
}
BENCHMARK(BM_ScreenJpeg6000x4500)->Iterations(1)->Unit(benchmark::kMillisecond);

// Larger than the raster, shrunk while decoded: a banner with two codes and
// a long screenshot with one, as PNG; and the largest PNG decoded, a
// photo-like ground of 4096² with no code, so that every reading runs.
void BM_ScreenBannerPng4096x1400(benchmark::State& state) {
  screen_in_child(
      state, testing::encode_png(testing::wide_banner(invite, std::string(invite) + "-2"), false));
}
BENCHMARK(BM_ScreenBannerPng4096x1400)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScreenLongScreenshotPng1080x6000(benchmark::State& state) {
  screen_in_child(state, testing::encode_png(testing::long_screen(invite), false));
}
BENCHMARK(BM_ScreenLongScreenshotPng1080x6000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScreenCodeFreePng4096(benchmark::State& state) {
  testing::PhotoLook look;
  look.width = look.height = 4096;
  screen_in_child(state, testing::encode_png(testing::photo_with_codes({}, look), false));
}
BENCHMARK(BM_ScreenCodeFreePng4096)->Iterations(1)->Unit(benchmark::kMillisecond);

// Pictures of few bytes at the bomb bound, whose every pixel is decoded.
void BM_ScreenFlatPng4096(benchmark::State& state) {
  screen_in_child(state, testing::flat_png(4096, 4096));
}
BENCHMARK(BM_ScreenFlatPng4096)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScreenFlatWebp4096(benchmark::State& state) {
  screen_in_child(state, testing::flat_webp(4096, 4096));
}
BENCHMARK(BM_ScreenFlatWebp4096)->Iterations(1)->Unit(benchmark::kMillisecond);

// The flood that shows only where ZXing-cpp has shrunk the raster twice.
void BM_ScreenLayeredFlood2048(benchmark::State& state) {
  for (const testing::FloodCase& c : testing::flood_cases) {
    if (c.flood.layered) screen_in_child(state, testing::flood_body(c));
  }
}
BENCHMARK(BM_ScreenLayeredFlood2048)->Iterations(1)->Unit(benchmark::kMillisecond);

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

// A walk's pictures as a forum serves them, most without a code (photos,
// photographed screens, posters, chat screenshots), some with an invitation
// (as posted, and distorted): the whole screening, decoding included,
// against its floor of decoding and ZBar alone, picture by picture so that
// other load on the machine weighs on both alike. Run it under perf to see
// where the CPU above the floor goes.
void BM_WalkPictures(benchmark::State& state) {
  static const std::vector<std::string> bodies = [] {
    std::vector<std::string> set;
    for (unsigned i = 0; i < 60; ++i) set.push_back(testing::photo_without_code(i));
    for (unsigned i = 0; i < 60; ++i) set.push_back(testing::posted_without_code(i).jpeg);
    for (unsigned i = 0; i < 20; ++i) set.push_back(testing::posted_invitation(i).jpeg);
    for (unsigned i = 0; i < 20; ++i) set.push_back(testing::hard_invitation(i).jpeg);
    return set;
  }();
  double floor = 0, whole = 0;
  for (auto _ : state) {
    for (const std::string& body : bodies) {
      const double start = thread_cpu_seconds();
      benchmark::DoNotOptimize(scan_symbols(decode_grey(body)));
      const double middle = thread_cpu_seconds();
      benchmark::DoNotOptimize(invitations_in(decode_grey(body)));
      floor += middle - start;
      whole += thread_cpu_seconds() - middle;
    }
  }
  const double pictures = double(state.iterations()) * bodies.size();
  state.counters["floor_ms"] = 1000 * floor / pictures;
  state.counters["whole_ms"] = 1000 * whole / pictures;
  state.counters["ratio_pct"] = 100 * whole / floor;
}
BENCHMARK(BM_WalkPictures)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tieba
