// ZBar as the Windows build compiles it: its SQ code reader no longer loses
// memory on pictures without a code.
#include <malloc.h>

#include <random>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "screen/scan.h"

namespace tieba {
namespace {

// Picture `index` of a run of 30×20 noise pictures. Picture 3626 leads ZBar
// 0.23.92's SQ code reader into a way out that kept three arrays, 144 bytes
// in all, for each scan.
GreyImage noise(int index) {
  std::mt19937 rng(1);
  rng.discard(600ULL * index);
  GreyImage image{30, 20, std::vector<std::uint8_t>(600)};
  for (std::uint8_t& pixel : image.pixels) pixel = static_cast<std::uint8_t>(rng() & 255);
  return image;
}

// Bytes in use on the C runtime's heap, which ZBar allocates from.
long long heap_bytes_in_use() {
  _HEAPINFO entry{};
  long long sum = 0;
  int status;
  while ((status = _heapwalk(&entry)) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) sum += static_cast<long long>(entry._size);
  }
  EXPECT_EQ(status, _HEAPEND);
  return sum;
}

TEST(ScanSymbolsWin32Test, ScansOfAPictureWithoutACodeKeepNoMemory) {
  const GreyImage picture = noise(3626);
  for (int i = 0; i < 100; ++i) ASSERT_THAT(scan_symbols(picture), ::testing::IsEmpty());
  const long long before = heap_bytes_in_use();
  for (int i = 0; i < 10000; ++i) scan_symbols(picture);
  EXPECT_EQ(heap_bytes_in_use(), before);  // the leak kept 1,440,000 bytes
}

}  // namespace
}  // namespace tieba
