// The screening over the three sets of invitation pictures, distorted, as
// people post them and WeChat group pictures: every code it reads is read
// right, and it finds most of them. The line each prints names, picture by picture, what was found:
// tools/windows/test-wine.sh checks that tieba_tests.exe under Wine prints
// the same lines as the Linux build.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/errors.h"
#include "screen/decode.h"
#include "screen/invitation.h"
#include "screen/scan.h"
#include "screen/second_scan.h"
#include "testing/pictures/distorted_pictures.h"
#include "testing/pictures/group_pictures.h"
#include "testing/pictures/pictures.h"
#include "testing/pictures/posted_pictures.h"

namespace tieba {
namespace {

// Of the whole set: found by the whole screening, and found by the readings
// after ZBar's. The screening stayed above both since each set was made.
constexpr unsigned screening_floor_pct = 80;
constexpr unsigned after_zbar_floor_pct = 5;
constexpr unsigned posted_screening_floor_pct = 90;
constexpr unsigned posted_after_zbar_floor_pct = 15;
constexpr unsigned group_screening_floor_pct = 75;
constexpr unsigned group_after_zbar_floor_pct = 35;

// FNV-1a, to tell from the line whether both builds screened the same bytes.
std::uint64_t fnv1a(std::uint64_t hash, const std::string& bytes) {
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3;
  return hash;
}

struct Outcome {
  std::vector<std::string> data;  // what the codes carry
  std::string body;
  std::vector<std::string> by_zbar;  // invitations ZBar alone finds
  std::vector<std::string> found;    // invitations the whole screening finds
};

// A picture the decoder refuses is missed.
Outcome screen(std::vector<std::string> data, std::string body) {
  Outcome outcome{std::move(data), std::move(body), {}, {}};
  try {
    const GreyImage image = decode_grey(outcome.body);
    outcome.by_zbar = invitations(scan_symbols(image));
    outcome.found = invitations_in(image);
  } catch (const Failure&) {
  }
  return outcome;
}

Outcome screen_distorted(unsigned seed) {
  testing::HardPicture picture = testing::hard_invitation(seed);
  return screen({std::move(picture.data)}, std::move(picture.jpeg));
}

Outcome screen_posted(unsigned seed) {
  testing::PostedPicture picture = testing::posted_invitation(seed);
  return screen({std::move(picture.data)}, std::move(picture.jpeg));
}

Outcome screen_group(unsigned seed) {
  testing::GroupPicture picture = testing::group_invitation(seed);
  return screen(std::move(picture.data), std::move(picture.body));
}

// Every invitation found is one of the picture's, each once.
void expect_among(const std::vector<std::string>& found, const std::vector<std::string>& data) {
  for (const std::string& text : found) {
    EXPECT_EQ(std::count(found.begin(), found.end(), text), 1) << text;
    EXPECT_NE(std::find(data.begin(), data.end(), text), data.end()) << text;
  }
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
    pictures_hash = fnv1a(pictures_hash, o.body);
    expect_among(o.by_zbar, o.data);
    expect_among(o.found, o.data);
    if (!o.by_zbar.empty()) {
      EXPECT_EQ(o.found, o.by_zbar) << "ZBar's invitations are lost";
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

TEST(ScreeningRecallTest, GroupPicturesAreReadRightAndMostAreFound) {
  check_set("group recall", testing::group_set_size, screen_group, group_screening_floor_pct,
            group_after_zbar_floor_pct);
}

// The picture with a plain code, upright on white, in a panel to its right:
// `gap` pixels of white, then the code with its quiet zone.
GreyImage with_code_beside(const GreyImage& picture, const std::string& data, int module, int gap) {
  constexpr int panel = 400;
  testing::Picture beside = testing::blank_picture(gap + panel, picture.height);
  testing::draw_qr_code(beside, data, gap + panel / 2, picture.height / 2, module);
  GreyImage both{picture.width + beside.width, picture.height, {}};
  both.pixels.resize(std::size_t(both.width) * both.height);
  for (int y = 0; y < both.height; ++y) {
    for (int x = 0; x < both.width; ++x) {
      both.pixels[std::size_t(y) * both.width + x] =
          x < picture.width ? picture.pixels[std::size_t(y) * picture.width + x]
                            : beside.rgba[(std::size_t(y) * beside.width + x - picture.width) * 4];
    }
  }
  return both;
}

// Posters show a QQ-group code beside the WeChat one. Near enough, the
// finder patterns of both make one group; the code read at once must not
// keep the cut-outs from the invitation beside it.
TEST(ScreeningRecallTest, AnInvitationBesideACodeReadAtOnceIsFound) {
  const std::string qq = "https://qm.qq.com/cgi-bin/qm/qr?k=QQgroupBeside";
  const testing::HardPicture hard = testing::hard_invitation(3);  // read by a cut-out only
  const GreyImage alone = decode_grey(hard.jpeg);
  struct Case {
    int module;
    int gap;
  };
  const std::vector<Case> cases{{4, 0}, {5, 100}, {5, 720}};
  struct Found {
    std::vector<std::string> by_zxing, without_cutouts, whole;
  };
  std::vector<std::future<Found>> found;
  for (const Case& c : cases) {
    found.push_back(std::async(std::launch::async, [&, c] {
      const GreyImage image = with_code_beside(alone, qq, c.module, c.gap);
      return Found{read_qr_codes(image),
                   invitations_in(image, {.cutouts = false, .contrast = false}),
                   invitations_in(image)};
    }));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("module " + std::to_string(cases[i].module) + ", gap " +
                 std::to_string(cases[i].gap));
    const Found f = found[i].get();
    ASSERT_THAT(f.by_zxing, ::testing::ElementsAre(qq));
    ASSERT_THAT(f.without_cutouts, ::testing::IsEmpty());
    EXPECT_THAT(f.whole, ::testing::ElementsAre(hard.data));
  }
}

}  // namespace
}  // namespace tieba
