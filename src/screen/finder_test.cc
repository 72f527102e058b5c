/*
 * Checks the finder search and the grouping of its patterns into regions, mostly on pictures drawn
 * by the testing helpers. The pattern tests draw a code, encode and decode it, and where the code
 * stands upright compare the result with centres computed by plain geometry. The flood tests fill
 * a picture with patterns to pin down the count and the limit at which the search stops. The
 * region tests skip the search and pass patterns made by hand, so a fault in the search cannot
 * upset them.
 */
#include "screen/finder.h"

#include <cmath>
#include <random>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/pictures/distorted_pictures.h"
#include "testing/pictures/flood_pictures.h"

namespace tieba {
namespace {

using ::testing::IsEmpty;

// 36 bytes at level M make a version-3 code: 29 modules a side.
constexpr char data[] = "https://weixin.qq.com/g/AwYAAHxx-Hb9";
constexpr int modules = 29;

struct Point {
  double x, y;
};

// Where the three finder centres of a code placed upright at the centre of
// a 580 × 776 picture lie, and its module in pixels.
std::vector<Point> upright_finders(double side, double& module) {
  // The side spans the 29 modules plus a quiet zone of 4 on each edge, 37 in all: a side of 0.6
  // gives 0.6 * 580 / 37, about 9.4 pixels a module.
  module = side * 580 / (modules + 8);
  const double left = 290 - modules / 2.0 * module, top = 388 - modules / 2.0 * module;
  // A finder is 7 modules wide, so its centre lies 3.5 in from the code's edge; neighbouring
  // centres are then 29 - 7 = 22 modules apart. The order returned is top left, top right, bottom
  // left, and the region test indexes by it.
  const double near = 3.5 * module, far = (modules - 3.5) * module;
  return {{left + near, top + near}, {left + far, top + near}, {left + near, top + far}};
}

// The trip through JPEG gives the search the compression noise of a real photo rather than ideal
// edges.
GreyImage picture(const std::vector<testing::PlacedCode>& codes, const testing::PhotoLook& look) {
  return decode_grey(testing::encode_jpeg(testing::photo_with_codes(codes, look)));
}

TEST(FinderPatternsTest, FindsTheThreeOfAnUprightCodeAndNothingElse) {
  for (const auto& [side, blur, contrast] : std::vector<std::tuple<double, double, double>>{
           {0.6, 0, 1}, {0.3, 0.5, 1}, {0.45, 1.0, 0.4}}) {
    SCOPED_TRACE(::testing::Message() << "side " << side << " blur " << blur);
    double module = 0;
    const std::vector<Point> expected = upright_finders(side, module);
    const std::vector<FinderPattern> found = finder_patterns(picture(
        {{.data = data, .side = side, .avatar = false}}, {.blur = blur, .contrast = contrast}));
    // With exactly three found and the expected centres 22 modules apart, no pattern can match two
    // of them within one module, so the loop below also proves that there is no stray one.
    ASSERT_EQ(found.size(), 3u);
    for (const Point& centre : expected) {
      EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                              [&](const FinderPattern& p) {
                                return std::abs(p.x - centre.x) < module &&
                                       std::abs(p.y - centre.y) < module &&
                                       std::abs(p.module - module) < 0.25 * module && p.hits >= 2;
                              }))
          << "no pattern at " << centre.x << "," << centre.y;
    }
  }
}

// Light modules on a dark ground show patterns with a light core: the search
// of both colours sees in the inverted picture, as light-cored, the patterns
// it sees dark-cored in the picture, and keeps the two apart.
TEST(FinderPatternsTest, BothColoursInOnePass) {
  double module = 0;
  const std::vector<Point> expected = upright_finders(0.45, module);
  const GreyImage plain =
      picture({{.data = data, .side = 0.45, .avatar = false}}, {.blur = 0.6, .contrast = 0.7});
  // Inverting the decoded raster, not the drawing, keeps the two pictures exact mirrors in
  // brightness, JPEG noise included.
  const GreyImage dark_mode = inverted(plain);
  const FinderSearches in_plain = search_finders_both(plain);
  const FinderSearches in_dark_mode = search_finders_both(dark_mode);
  // The references point into the searches and images above, which outlive the loop; the cases
  // copy no patterns.
  struct Case {
    const char* name;
    const FinderSearch& code;   // the colour the code shows
    const FinderSearch& other;  // the other
    const GreyImage& image;
  };
  for (const Case& c : {Case{"dark on light", in_plain.dark, in_plain.light, plain},
                        Case{"light on dark", in_dark_mode.light, in_dark_mode.dark, dark_mode}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.code.patterns.size(), 3u);
    // A chance pattern or two of the wrong colour is tolerated, but not the three that would be
    // needed for the corners of a code.
    EXPECT_LT(c.other.patterns.size(), 3u);
    for (const Point& centre : expected) {
      EXPECT_TRUE(std::any_of(c.code.patterns.begin(), c.code.patterns.end(),
                              [&](const FinderPattern& p) {
                                return std::abs(p.x - centre.x) < module &&
                                       std::abs(p.y - centre.y) < module;
                              }))
          << "no pattern at " << centre.x << "," << centre.y;
    }
  }
  // The dark search alone finds what the search of both finds dark.
  EXPECT_EQ(finder_patterns(dark_mode).size(), in_dark_mode.dark.patterns.size());
  // Candidates are compared here, not patterns, so those seen on one row count too.
  EXPECT_EQ(search_finders(plain).candidates.size(), in_plain.dark.candidates.size());
}

TEST(FinderPatternsTest, FindsThemTurnedAndSkewed) {
  const std::vector<FinderPattern> found = finder_patterns(picture(
      {{.data = data, .side = 0.5, .angle = 30, .shear = 0.2, .tilt_x = 0.08}}, {.blur = 0.7}));
  // Only the number is checked, as upright_finders() does not know where turning and skewing move
  // the centres.
  EXPECT_EQ(found.size(), 3u);
}

TEST(FinderPatternsTest, NoneInNoiseOrFlatGreyOrTinyRasters) {
  // The fixed seed makes the same noise on every run.
  std::mt19937 random(3);
  GreyImage noise{300, 200, std::vector<std::uint8_t>(300 * 200)};
  for (std::uint8_t& p : noise.pixels) p = std::uint8_t(random() % 256);
  EXPECT_THAT(finder_patterns(noise), IsEmpty());
  // Every pixel equals the mean of its neighbourhood, so none stands out as dark or light.
  EXPECT_THAT(finder_patterns(GreyImage{64, 64, std::vector<std::uint8_t>(64 * 64, 90)}),
              IsEmpty());
  // Rasters smaller than a pattern's seven modules, down to one without pixels, must give an empty
  // result.
  EXPECT_THAT(finder_patterns(GreyImage{3, 2, std::vector<std::uint8_t>(6, 0)}), IsEmpty());
  EXPECT_THAT(finder_patterns(GreyImage{}), IsEmpty());
}

TEST(FinderPatternsTest, NoneInPhotosAndTextWithoutACode) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    EXPECT_THAT(finder_patterns(picture({}, {.seed = seed})), IsEmpty());
  }
}

// The right and bottom edges are exclusive: a region with x 10 and width 5 holds 14 but not 15.
bool inside(const Region& region, const Point& point) {
  return point.x >= region.x && point.y >= region.y && point.x < region.x + region.width &&
         point.y < region.y + region.height;
}

// What bounds ZXing-cpp's search for triples: every pattern of a flood is
// counted, also those only one row crosses, and the search itself stops
// past most_candidates.
TEST(FinderSearchTest, CountsEveryPatternOfAFloodAndStopsPastTheLimit) {
  struct Case {
    testing::Flood flood;
    std::size_t drawn;  // whole patterns in the picture, 0 for beyond the limit
  };
  // Patterns 7 modules wide and 2 apart repeat every 9 * 3 = 27 pixels, so 19 fit along 512; in
  // the second case every 10 * 5 = 50 pixels, 6 by 4. At 2048 pixels wide the same spacing gives
  // over 1400, past the limit of 1024.
  for (const Case& c : std::vector<Case>{{{512, 512, 3, 2}, 19 * 19},
                                         {{300, 200, 5, 3}, 6 * 4},
                                         {{512, 512, 3, 2, true}, 0},
                                         {{512, 512, 1, 1}, 0},
                                         {{2048, 512, 3, 2}, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.flood.width << "x" << c.flood.height << " module "
                                      << c.flood.module << (c.flood.turned ? " turned" : ""));
    const testing::Picture flood = testing::finder_flood(c.flood);
    const FinderSearch search = search_finders(decode_grey(testing::encode_png(flood, false)));
    if (c.drawn > 0) {
      EXPECT_FALSE(search.overflowed);
      EXPECT_EQ(search.candidates.size(), c.drawn);
    } else if (c.flood.turned) {
      EXPECT_GE(search.candidates.size(), 100u);  // more than ZXing-cpp can join in time
    } else {
      EXPECT_TRUE(search.overflowed);
      // The count may pass the limit by what one further row adds, which is at most one candidate
      // a pixel.
      EXPECT_LE(search.candidates.size(), most_candidates + std::size_t(c.flood.width));
    }
  }
}

// ZXing-cpp also reads the raster shrunk by three, where patterns drawn in
// dots become grey squares.
TEST(FinderSearchTest, ADottedFloodShowsOnlyShrunk) {
  const GreyImage dotted = decode_grey(testing::encode_png(
      testing::finder_flood({.width = 600, .height = 600, .module = 6, .dotted = true}), false));
  EXPECT_THAT(search_finders(sharpened(dotted, {&gaussian_2, 3})).candidates, IsEmpty());
  // Shrinking by three leaves 2 of a module's 6 pixels, so a whole pattern is still 14 pixels
  // across.
  EXPECT_GE(search_finders(shrunk(dotted, 3)).candidates.size(), 100u);
}

TEST(CodeRegionsTest, OneRegionHoldsTheWholeCodeWithItsQuietZone) {
  double module = 0;
  const std::vector<Point> centres = upright_finders(0.4, module);
  std::vector<FinderPattern> patterns;
  // The casts are needed because list initialisation refuses to narrow a double to a float.
  for (const Point& c : centres) patterns.push_back({float(c.x), float(c.y), float(module), 5});
  const std::vector<Region> regions = code_regions(patterns, 580, 776, 3);
  ASSERT_EQ(regions.size(), 1u);
  // From a finder's centre it is 3.5 modules to the code's edge and 4 more across the quiet zone.
  const double left = centres[0].x - 7.5 * module, top = centres[0].y - 7.5 * module;
  const double right = centres[1].x + 7.5 * module, bottom = centres[2].y + 7.5 * module;
  EXPECT_TRUE(inside(regions[0], {left, top}));
  EXPECT_TRUE(inside(regions[0], {right - 1, bottom - 1}));
  // An upper bound as well, since a region of the whole picture would pass the checks above: 37
  // modules are 232 pixels here, so at most about 278 are allowed.
  EXPECT_LT(regions[0].width, (right - left) * 1.2);
}

// At 4 pixels a module the first three lie at least 100 modules apart. The fourth is only 80
// pixels from the first, but its modules are three times as large.
TEST(CodeRegionsTest, PatternsTooFarApartOrUnlikeInSizeAreSeparateCodesUpToTheLimit) {
  const std::vector<FinderPattern> patterns{
      {100, 100, 4, 9}, {500, 100, 4, 8}, {100, 700, 4, 7}, {180, 100, 12, 6}};
  const std::vector<Region> all = code_regions(patterns, 580, 776, 5);
  ASSERT_EQ(all.size(), 4u);
  // Most hits come first, so the pattern with 9 leads and the one with 6 is last.
  EXPECT_TRUE(inside(all[0], {100, 100}));
  EXPECT_TRUE(inside(all[3], {180, 100}));
  EXPECT_EQ(code_regions(patterns, 580, 776, 2).size(), 2u);
  // Regions must stay within the raster, so that a crop by one reads no pixel beyond its edge.
  for (const Region& r : all) {
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.width, 580);
    EXPECT_LE(r.y + r.height, 776);
  }
}

}  // namespace
}  // namespace tieba
