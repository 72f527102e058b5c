// Screening of one picture: a 580-pixel-wide JPEG with one QR code, decoded
// and scanned against the scan alone of the same raster; and the peak memory
// of screening a 4000×4000 JPEG, measured in a child process so that making
// the picture does not count; and the CPU and memory of screening pictures
// of few bytes that claim many pixels, of pictures shrunk while decoded and
// of a flood hidden from all but ZXing-cpp's smallest layer; and a walk's
// pictures against the floor of decoding and ZBar.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "child_memory.h"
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
    double decode_s = 0;
  };
  for (auto _ : state) {
    int channel[2];
    if (pipe(channel) != 0) break;
    const Memory memory = in_child([&] {
      Outcome outcome;
      const double start = cpu_seconds();
      try {
        const GreyImage image = decode_grey(body);
        outcome.decode_s = cpu_seconds() - start;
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
    state.counters["decode_s"] = outcome.decode_s;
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

void BM_ScreenCodeFreeWebp4096(benchmark::State& state) {
  testing::PhotoLook look;
  look.width = look.height = 4096;
  screen_in_child(state, testing::encode_webp(testing::photo_with_codes({}, look), false));
}
BENCHMARK(BM_ScreenCodeFreeWebp4096)->Iterations(1)->Unit(benchmark::kMillisecond);

// Pictures of few bytes at the bomb bound, whose every pixel is decoded.
void BM_ScreenFlatPng4096(benchmark::State& state) {
  screen_in_child(state, testing::flat_png(4096, 4096));
}
BENCHMARK(BM_ScreenFlatPng4096)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScreenFlatWebp4096(benchmark::State& state) {
  screen_in_child(state, testing::flat_webp(4096, 4096));
}
BENCHMARK(BM_ScreenFlatWebp4096)->Iterations(1)->Unit(benchmark::kMillisecond);

// Pictures at the bomb bound whose every pixel and byte cost the decoder
// their most: noise, as a lossy WebP, and as PNGs whose every row is
// filtered by Paeth's predictor (the slowest to undo) and whose data are
// all literals (the slowest to inflate).
testing::Picture noise_picture(int width, int height) {
  testing::Picture picture = testing::blank_picture(width, height);
  std::mt19937 random(27);
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    const std::uint32_t bits = random();
    for (int c = 0; c < 3; ++c) picture.rgba[i + c] = std::uint8_t(bits >> 8 * c);
  }
  return picture;
}

// Arguments: the side, the quality.
void BM_ScreenNoiseWebp(benchmark::State& state) {
  const int side = int(state.range(0));
  std::uint8_t* data = nullptr;
  const testing::Picture noise = noise_picture(side, side);
  const std::size_t size =
      WebPEncodeRGBA(noise.rgba.data(), side, side, side * 4, float(state.range(1)), &data);
  const std::string body(reinterpret_cast<const char*>(data), size);
  WebPFree(data);
  screen_in_child(state, body);
}
BENCHMARK(BM_ScreenNoiseWebp)
    ->Args({4096, 90})
    ->Args({4096, 100})
    ->Args({2700, 90})
    ->Args({2400, 100})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void append_png(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}

struct PngShape {
  int width, height, depth, colour;
  bool interlaced = false;
};

// Noise in the first byte of the first two channels, the rest constant, so
// that the file stays below a download's 64 MiB.
bool write_paeth_png(png_structp png, png_infop info, const PngShape& shape) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, shape.width, shape.height, shape.depth, shape.colour,
               shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
  png_set_compression_strategy(png, Z_HUFFMAN_ONLY);
  png_write_info(png, info);
  const std::size_t sample = shape.depth / 8, pixel = png_get_channels(png, info) * sample;
  std::vector<png_byte> row(shape.width * pixel, 0x80);
  std::mt19937 random(27);
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < shape.height; ++y) {
      for (std::size_t x = 0; x < row.size(); x += pixel) {
        const std::uint32_t bits = random();
        row[x] = png_byte(bits);
        if (pixel > sample) row[x + sample] = png_byte(bits >> 8);
      }
      png_write_row(png, row.data());  // libpng takes of each row what the pass holds
    }
  }
  png_write_end(png, nullptr);
  return true;
}

std::string paeth_png(const PngShape& shape) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::string out;
  if (png) png_set_write_fn(png, &out, append_png, nullptr);
  const bool written = info && write_paeth_png(png, info, shape);
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error("libpng could not write the noise picture");
  return out;
}

// Arguments: the side, the bit depth, the colour type, whether interlaced.
void BM_ScreenNoisePaethPng(benchmark::State& state) {
  const int side = int(state.range(0));
  screen_in_child(state, paeth_png({side, side, int(state.range(1)), int(state.range(2)),
                                    state.range(3) != 0}));
}
BENCHMARK(BM_ScreenNoisePaethPng)
    ->Args({4096, 16, PNG_COLOR_TYPE_RGBA, 0})
    ->Args({4096, 16, PNG_COLOR_TYPE_RGB, 0})
    ->Args({4096, 16, PNG_COLOR_TYPE_GRAY_ALPHA, 0})
    ->Args({4096, 8, PNG_COLOR_TYPE_RGBA, 0})
    ->Args({4096, 8, PNG_COLOR_TYPE_RGBA, 1})
    ->Args({4096, 8, PNG_COLOR_TYPE_RGB, 0})
    ->Args({4096, 8, PNG_COLOR_TYPE_GRAY, 0})
    ->Args({2896, 16, PNG_COLOR_TYPE_RGBA, 0})
    ->Args({2896, 16, PNG_COLOR_TYPE_RGBA, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Arguments: the side, the quality.
void BM_ScreenNoiseJpeg(benchmark::State& state) {
  const int side = int(state.range(0));
  screen_in_child(state, testing::encode_jpeg(noise_picture(side, side), int(state.range(1))));
}
BENCHMARK(BM_ScreenNoiseJpeg)
    ->Args({4096, 90})
    ->Args({5000, 100})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ScreenNoiseGif4096(benchmark::State& state) {
  screen_in_child(state, testing::encode_gif(noise_picture(4096, 4096)));
}
BENCHMARK(BM_ScreenNoiseGif4096)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScreenNoiseBmp4096(benchmark::State& state) {
  screen_in_child(state, testing::encode_bmp(noise_picture(4096, 4096), 32));
}
BENCHMARK(BM_ScreenNoiseBmp4096)->Iterations(1)->Unit(benchmark::kMillisecond);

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
