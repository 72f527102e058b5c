// The screening over the two sets of invitation pictures, distorted and as
// people post them: every code it reads is read right, and it finds most of
// them. The line each prints names, picture by picture, what was found:
// tools/windows/test-wine.sh checks that tieba_tests.exe under Wine prints
// the same lines as the Linux build.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "screen/decode.h"
#include "screen/invitation.h"
#include "screen/scan.h"
#include "screen/second_scan.h"
#include "testing/distorted_pictures.h"
#include "testing/posted_pictures.h"

namespace tieba {
namespace {

// Of the whole set: found by the whole screening, and found by the readings
// after ZBar's. The screening stayed above both since each set was made.
constexpr unsigned screening_floor_pct = 80;
constexpr unsigned after_zbar_floor_pct = 5;
constexpr unsigned posted_screening_floor_pct = 90;
constexpr unsigned posted_after_zbar_floor_pct = 15;

// FNV-1a, to tell from the line whether both builds screened the same bytes.
std::uint64_t fnv1a(std::uint64_t hash, const std::string& bytes) {
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3;
  return hash;
}

struct Outcome {
  std::string data;  // what the code carries
  std::string jpeg;
  std::vector<std::string> by_zbar;  // invitations ZBar alone finds
  std::vector<std::string> found;    // invitations the whole screening finds
};

Outcome screen(std::string data, std::string jpeg) {
  const GreyImage image = decode_grey(jpeg);
  return {std::move(data), std::move(jpeg), invitations(scan_symbols(image)),
          invitations_in(image)};
}

Outcome screen_distorted(unsigned seed) {
  testing::HardPicture picture = testing::hard_invitation(seed);
  return screen(std::move(picture.data), std::move(picture.jpeg));
}

Outcome screen_posted(unsigned seed) {
  testing::PostedPicture picture = testing::posted_invitation(seed);
  return screen(std::move(picture.data), std::move(picture.jpeg));
}

// Picture by picture on every core: each one is generated and screened on
// its own.
std::vector<Outcome> screen_set(unsigned size, Outcome (*screen_one)(unsigned)) {
  std::vector<Outcome> outcomes(size);
  std::atomic<unsigned> next{0};
  std::vector<std::thread> workers(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
  for (std::thread& worker : workers) {
    worker = std::thread([&] {
      for (unsigned seed; (seed = next++) < size;) outcomes[seed] = screen_one(seed);
    });
  }
  for (std::thread& worker : workers) worker.join();
  return outcomes;
}

// Checks every outcome, and prints the line "<name>: <size> pictures, fnv1a
// <hash of the pictures>, ZBar <found>, screening <found>: <per picture z
// found by ZBar, s by a later reading, - missed>".
void check_set(const char* name, unsigned size, Outcome (*screen_one)(unsigned),
               unsigned screening_floor, unsigned after_zbar_floor) {
  std::uint64_t pictures_hash = 0xcbf29ce484222325;
  std::string line;
  int zbar = 0, screening = 0;
  const std::vector<Outcome> outcomes = screen_set(size, screen_one);
  for (unsigned seed = 0; seed < size; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Outcome& o = outcomes[seed];
    pictures_hash = fnv1a(pictures_hash, o.jpeg);
    const std::vector<std::string> expected{o.data};
    if (!o.by_zbar.empty()) {
      EXPECT_EQ(o.by_zbar, expected);
      EXPECT_FALSE(o.found.empty()) << "ZBar's invitation is lost";
    }
    if (!o.found.empty()) {
      EXPECT_EQ(o.found, expected);
    }
    zbar += !o.by_zbar.empty();
    screening += !o.found.empty();
    line += !o.by_zbar.empty() ? 'z' : !o.found.empty() ? 's' : '-';
  }
  EXPECT_GE(screening * 100, int(screening_floor * size));
  EXPECT_GE((screening - zbar) * 100, int(after_zbar_floor * size));
  std::printf("%s: %u pictures, fnv1a %016llx, ZBar %d, screening %d: %s\n", name, size,
              static_cast<unsigned long long>(pictures_hash), zbar, screening, line.c_str());
}

TEST(ScreeningRecallTest, DistortedInvitationsAreReadRightAndMostAreFound) {
  check_set("recall", testing::distorted_set_size, screen_distorted, screening_floor_pct,
            after_zbar_floor_pct);
}

TEST(ScreeningRecallTest, PostedInvitationsAreReadRightAndMostAreFound) {
  check_set("posted recall", testing::posted_set_size, screen_posted, posted_screening_floor_pct,
            posted_after_zbar_floor_pct);
}

}  // namespace
}  // namespace tieba
