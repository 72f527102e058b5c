#include "screen/second_scan.h"

#include <algorithm>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "screen/invitation.h"
#include "screen/scan.h"
#include "testing/pictures/distorted_pictures.h"
#include "testing/pictures/flood_pictures.h"
#include "testing/pictures/group_pictures.h"
#include "testing/pictures/posted_pictures.h"

namespace tieba {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

GreyImage turned_picture(const std::string& data) {
  const testing::PlacedCode code = testing::turned_code(data);
  return decode_grey(testing::encode_jpeg(testing::photo_with_codes({code}, {.blur = 0.3})));
}

TEST(ReadQrCodesTest, TurnedCodeZBarMissesIsReadAsUtf8Text) {
  for (const auto& [data, text] : std::vector<std::pair<std::string, std::string>>{
           {"https://weixin.qq.com/g/AwYAAHxx-Hb9", "https://weixin.qq.com/g/AwYAAHxx-Hb9"},
           {"https://weixin.qq.com/g/\xE7\xBE\xA4\xE8\x81\x8A", "https://weixin.qq.com/g/群聊"},
           {"caf\xE9 \xFF", "caf\xC3\xA9 \xC3\xBF"}}) {
    SCOPED_TRACE(text);
    const GreyImage image = turned_picture(data);
    ASSERT_THAT(scan_symbols(image), IsEmpty());
    EXPECT_THAT(read_qr_codes(image), ElementsAre(text));
  }
}

TEST(ReadQrCodesTest, NothingWithoutACode) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const testing::Picture picture = testing::photo_with_codes({}, {.seed = seed});
    EXPECT_THAT(read_qr_codes(decode_grey(testing::encode_jpeg(picture))), IsEmpty());
  }
  EXPECT_THAT(read_qr_codes(GreyImage{}), IsEmpty());
}

std::size_t thresholded_candidates(const GreyImage& copy) {
  GreyImage fixed = copy;
  for (std::uint8_t& p : fixed.pixels) p = p < 128 ? 0 : 255;
  const FinderSearch search = search_finders(fixed);
  return search.overflowed ? most_candidates + 1 : search.candidates.size();
}

const FurtherReadings zbar_only{
    .zxing = false, .sharpenings = {}, .cutouts = false, .contrast = false};
const FurtherReadings pair_only{.sharpenings = {}, .cutouts = false, .contrast = false};
const FurtherReadings without_cutouts{.cutouts = false, .contrast = false};
const FurtherReadings without_contrast{.contrast = false};

TEST(InvitationsInTest, ZBarsInvitationsDecideInZBarsOrder) {
  const std::string first = "https://weixin.qq.com/g/AAAAAAAA-first";
  const std::string second = "https://weixin.qq.com/g/BBBBBBBB-second";
  const std::string turned = "https://weixin.qq.com/g/CCCCCCCC-turned";
  const GreyImage image = decode_grey(testing::encode_jpeg(testing::photo_with_codes(
      {{.data = first, .centre_x = 0.3, .centre_y = 0.2, .side = 0.3, .avatar = false},
       {.data = second, .centre_x = 0.7, .centre_y = 0.2, .side = 0.3, .avatar = false},
       testing::turned_code(turned, 0.68)})));
  const std::vector<std::string> zbar = invitations(scan_symbols(image));
  ASSERT_EQ(zbar.size(), 2u);
  ASSERT_THAT(invitations(read_qr_codes(image)), ::testing::Contains(turned));
  EXPECT_EQ(invitations_in(image), zbar);
  EXPECT_EQ(invitations_in(image, zbar_only), zbar);
}

TEST(InvitationsInTest, ZBarsOtherCodesLeaveTheChoiceToTheFurtherReadings) {
  const std::string turned = "https://weixin.qq.com/g/CCCCCCCC-turned";
  const GreyImage image = decode_grey(testing::encode_jpeg(testing::photo_with_codes(
      {{.data = "https://example.com/upright", .centre_y = 0.2, .side = 0.3, .avatar = false},
       testing::turned_code(turned, 0.68)})));
  ASSERT_THAT(scan_symbols(image), ElementsAre("https://example.com/upright"));
  EXPECT_THAT(invitations_in(image), ElementsAre(turned));
  EXPECT_THAT(invitations_in(image, zbar_only), IsEmpty());
}

// Hard pictures that neither ZBar nor ZXing-cpp read as they are: some
// yield to a sharpened copy, some only to a cut-out.
TEST(InvitationsInTest, LaterReadingsOnlyWhereTheEarlierFoundNone) {
  struct Case {
    unsigned seed;
    bool needs_cutout;
  };
  for (const Case& c :
       std::vector<Case>{{6, false}, {7, false}, {11, false}, {3, true}, {32, true}}) {
    SCOPED_TRACE(c.seed);
    const testing::HardPicture hard = testing::hard_invitation(c.seed);
    const GreyImage image = decode_grey(hard.jpeg);
    ASSERT_THAT(invitations(scan_symbols(image)), IsEmpty());
    ASSERT_THAT(invitations_in(image, pair_only), IsEmpty());
    EXPECT_EQ(invitations_in(image, without_cutouts).empty(), c.needs_cutout);
    EXPECT_THAT(invitations_in(image), ElementsAre(hard.data));
  }
}

// Posters with the code in two close colours, or printed straight onto the
// poster's own colours: only the copy divided by its local mean reads them.
TEST(InvitationsInTest, LowContrastPostersYieldToTheContrastCopy) {
  for (const unsigned seed : {15u, 106u, 154u}) {
    SCOPED_TRACE(seed);
    const testing::PostedPicture poster = testing::posted_invitation(seed);
    ASSERT_EQ(poster.kind, testing::PostedKind::poster);
    const GreyImage image = decode_grey(poster.jpeg);
    ASSERT_THAT(invitations_in(image, without_contrast), IsEmpty());
    EXPECT_THAT(invitations_in(image), ElementsAre(poster.data));
  }
}

// Floods of finder patterns in a few greys, around a plain code that the
// search sees: the division by the local mean brings out for ZXing-cpp's
// fixed threshold a flood too faint for the search in the sharpened copy, so
// the copy is counted as that threshold makes it. A reading of the copy never
// meets a flood: it is passed over, or the copy holds at most a few
// candidates.
TEST(InvitationsInTest, TheContrastCopyIsCountedAsItsThresholdMakesIt) {
  const int side = 768, keep = 110;  // the code's half side, quiet zone included
  const testing::Picture flood = testing::finder_flood_with_code(
      {side, side}, "https://qm.qq.com/cgi-bin/qm/qr?k=FaintFlood", 4);
  for (const int greys : {4, 10, 40}) {
    SCOPED_TRACE("flood in " + std::to_string(greys) + " greys");
    GreyImage image{side, side, std::vector<std::uint8_t>(std::size_t(side) * side)};
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const int grey = flood.rgba[(std::size_t(y) * side + x) * 4];
        const bool code = std::abs(x - side / 2) < keep && std::abs(y - side / 2) < keep;
        image.pixels[std::size_t(y) * side + x] =
            std::uint8_t(code ? grey : 150 + grey * greys / 255);
      }
    }
    ReadingState state(image);
    Cost contrast_cost = -1;
    for (const Stage& stage : screening_stages()) {
      const std::string name = stage.name;
      if (name == "finders" || name == "contrast copy") {
        ASSERT_LE(stage.cost(state), stage.bound) << name;
        stage.read(state);
      }
      if (name == "contrast") contrast_cost = stage.cost(state);
    }
    const std::size_t seen = thresholded_candidates(state.contrast_copy);
    EXPECT_EQ(state.contrast_finders.candidates.size(), std::min(seen, most_candidates + 1));
    EXPECT_TRUE(contrast_cost > reading_bound || seen <= 10) << seen << " candidates";
    EXPECT_GT(seen, 200u);
    if (greys == 4) {
      EXPECT_LT(state.finders.candidates.size(), 50u)
          << "the faintest flood shows in the copy only";
    }
  }
}

// Codes drawn light on a dark ground: a turned code inverted, WeChat's dark
// card saved and forwarded into a dark chat, a dark card in a bright chat.
// Only the readings of the inverted raster find them.
TEST(InvitationsInTest, LightCodesOnDarkAreReadInverted) {
  const std::string turned = "https://weixin.qq.com/g/DDDDDDDD-dark";
  struct Case {
    std::string name;
    GreyImage image;
    std::vector<std::string> data;
  };
  std::vector<Case> cases{{"turned, inverted", inverted(turned_picture(turned)), {turned}}};
  for (const unsigned seed : {1u, 3u, 51u}) {
    testing::GroupPicture group = testing::group_invitation(seed);
    cases.push_back({testing::kind_name(group.kind), decode_grey(group.body), group.data});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_THAT(invitations_in(c.image, {.inverted = false}), IsEmpty());
    EXPECT_EQ(invitations_in(c.image), c.data);
  }
}

// A screen photographed in haze, whose code the gate copy shows no pattern
// of: the faint search opens the way to the sharpened copies.
TEST(InvitationsInTest, TheFaintSearchLetsFaintCodesThrough) {
  const testing::PostedPicture photo = testing::posted_invitation(62);
  const GreyImage image = decode_grey(photo.jpeg);
  ReadingState state(image);
  for (const Stage& stage : screening_stages()) {
    if (std::string(stage.name) == "finders") stage.read(state);
  }
  ASSERT_THAT(state.finders.patterns, IsEmpty());
  EXPECT_THAT(invitations_in(image, {.faint_gate = false}), IsEmpty());
  EXPECT_THAT(invitations_in(image), ElementsAre(photo.data));
}

// The names of the stages whose reading runs on the image, in order.
std::vector<std::string> stages_run(const GreyImage& image, const FurtherReadings& further = {}) {
  std::vector<std::string> run;
  std::vector<Stage> stages = screening_stages(further);
  for (Stage& stage : stages) {
    stage.read = [&run, name = std::string(stage.name), read = stage.read](ReadingState& state) {
      run.push_back(name);
      return read(state);
    };
  }
  run_stages(image, stages);
  return run;
}

bool ran(const std::vector<std::string>& run, const std::string& name) {
  return std::find(run.begin(), run.end(), name) != run.end();
}

// The readings that would cost every picture are passed over where they
// have nothing to read: ZXing-cpp on a raster whose search saw no pattern,
// the copies of the whole raster where the only patterns are those of a
// code already read, or patterns too small for anything but a cut-out.
TEST(InvitationsInTest, ReadingsWithNothingToReadArePassedOver) {
  using enum FurtherReadings::RasterGate;
  const GreyImage read_at_once = decode_grey(testing::encode_jpeg(testing::photo_with_codes(
      {{.data = "https://qm.qq.com/cgi-bin/qm/qr?k=ReadAtOnce", .side = 0.4, .avatar = false}},
      {.seed = 4})));
  ASSERT_THAT(scan_symbols(read_at_once),
              ElementsAre("https://qm.qq.com/cgi-bin/qm/qr?k=ReadAtOnce"));
  // Modules of 1.5 pixels, and a band of white across the middle, between
  // the finder patterns, that leaves nothing to read.
  testing::Picture tiny = testing::blank_picture(1800, 1400);
  testing::draw_qr_code(tiny, "https://example.com/tiny-modules", 900, 700, 3);
  for (int y = 688; y < 712; ++y) {
    for (int x = 0; x < tiny.width; ++x) testing::set_pixel(tiny, x, y, 255, 255, 255);
  }
  const GreyImage tiny_modules =
      decode_grey(testing::encode_png(testing::resized(tiny, 900, 700), false));
  ASSERT_THAT(read_qr_codes(tiny_modules), IsEmpty());
  const GreyImage flat =
      decode_grey(testing::encode_png(testing::blank_picture(600, 400, 200), false));
  const FurtherReadings inside_codes_too{.outside_read_codes = false};
  const FurtherReadings any_module{.gate_module_floor = false};
  const FurtherReadings zxing_always{.zxing_gate = always};
  struct Case {
    const char* name;
    const GreyImage& image;
    const FurtherReadings& without;  // the cut off
    const char* stage;               // run without the cut only
  };
  const std::vector<Case> cases{
      {"a code read at once", read_at_once, inside_codes_too, "sharpened copy"},
      {"a code read at once", read_at_once, inside_codes_too, "contrast copy"},
      {"modules of 1.5 pixels", tiny_modules, any_module, "sharpened copy"},
      {"no pattern", flat, zxing_always, "zxing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + c.stage);
    EXPECT_FALSE(ran(stages_run(c.image), c.stage));
    EXPECT_TRUE(ran(stages_run(c.image, c.without), c.stage));
  }
  EXPECT_TRUE(ran(stages_run(tiny_modules), "cut-out"));
}

// ZXing-cpp reads the dark cards on the inverted raster; ZBar there reads
// only what it misses.
TEST(InvitationsInTest, ZBarReadsTheInvertedRasterAfterZXingCpp) {
  const testing::GroupPicture card = testing::group_invitation(1);
  ASSERT_EQ(card.kind, testing::GroupKind::dark_card);
  const GreyImage image = decode_grey(card.body);
  const std::vector<std::string> run = stages_run(image);
  ASSERT_TRUE(ran(run, "inverted"));
  EXPECT_FALSE(ran(run, "inverted zbar"));
  EXPECT_TRUE(ran(stages_run(image, {.inverted_zxing_first = false}), "inverted zbar"));
  EXPECT_EQ(invitations_in(image), card.data);
  EXPECT_EQ(invitations_in(image, {.inverted_zxing_first = false}), card.data);
}

TEST(InvitationsInTest, NoInvitationInPicturesWithout) {
  for (unsigned i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    const GreyImage image = decode_grey(testing::photo_without_code(i));
    EXPECT_THAT(invitations_in(image), IsEmpty());
    if (i % 4 == 0) {
      EXPECT_THAT(invitations_in(image, {.gate_sharpened = false}), IsEmpty());
    }
  }
  for (unsigned i = 0; i < 10; ++i) {
    SCOPED_TRACE("posted " + std::to_string(i));
    EXPECT_THAT(invitations_in(decode_grey(testing::posted_without_code(i).jpeg)), IsEmpty());
  }
  for (unsigned i = 0; i < testing::group_kinds; ++i) {
    const testing::GroupPicture group = testing::group_without_code(i);
    if (group.kind == testing::GroupKind::banner) continue;  // refused for its size for now
    SCOPED_TRACE(testing::kind_name(group.kind));
    EXPECT_THAT(invitations_in(decode_grey(group.body)), IsEmpty());
  }
  const GreyImage other = decode_grey(testing::encode_jpeg(testing::photo_with_codes(
      {testing::turned_code("https://example.com/g/not-an-invitation")}, {.blur = 1.5})));
  EXPECT_THAT(invitations_in(other, {.gate_sharpened = false}), IsEmpty());
  EXPECT_THAT(invitations_in(GreyImage{}), IsEmpty());
}

}  // namespace
}  // namespace tieba
