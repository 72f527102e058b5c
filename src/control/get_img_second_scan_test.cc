// get_img on pictures whose invitation ZBar misses and ZXing-cpp reads.
#include <filesystem>

#include "control/tieba_cai.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "screen/scan.h"
#include "screen/second_scan.h"
#include "testing/fakes.h"
#include "testing/pictures/distorted_pictures.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char picture_url[] = "http://tiebapic.baidu.com/forum/w%3D580/sign=ab12/cd34.jpg";
constexpr char invite[] = "https://weixin.qq.com/g/AwYAAHxx-Hb9";
constexpr char other_invite[] = "https://weixin.qq.com/g/AwYAAPq3-second";
// Path and code are the same as in the invitation and only the host differs, so a picture with
// this address is turned down for its host alone.
constexpr char elsewhere[] = "https://example.com/g/AwYAAHxx-Hb9";
constexpr char line[] = "检测到微信二维码：abcdefghijklmnop_2026-12-1.jpg\n";
constexpr char first_name[] = "abcdefghijklmnop_2026-12-1.jpg";

using testing::turned_code;

// Upright codes are the ones ZBar reads; the tests pair them with turned codes, which it misses.
testing::PlacedCode upright(const std::string& data, double centre_y) {
  return {.data = data, .centre_y = centre_y, .side = 0.4};
}

// Two codes get the taller picture, 1200 instead of 776.
std::string jpeg_of(const std::vector<testing::PlacedCode>& codes) {
  const int height = codes.size() == 1 ? 776 : 1200;
  return testing::encode_jpeg(testing::photo_with_codes(codes, {.height = height, .blur = 0.3}));
}

// Reads with ZBar alone, so that a test can confirm what the first reader sees before it judges
// get_img.
std::vector<std::string> zbar_symbols(const std::string& body) {
  return scan_symbols(decode_grey(body));
}

// Each case needs a new one: the random draws then start again at 0, which gives first_name, and
// the console starts empty. The fake must stay declared before the collector, which is built from
// its platform.
struct Screening {
  // get_img of `body`, with what it printed.
  std::string fetch(const std::string& body) {
    fake.http.serve(picture_url, body);
    // The name is returned even when the picture holds no invitation and nothing is stored, so
    // this holds for the unarchived case too.
    EXPECT_EQ(collector.get_img(picture_url, "2026-12-1"), first_name);
    return fake.console.out;
  }
  fs::path archived() const { return fake.dir.path() / "img_ewm" / "2026-12-18" / first_name; }

  testing::FakePlatform fake{{2026, 12, 18}};
  tieba_cai collector{fake.platform};
};

// Covers a picture where ZBar finds nothing and one where it finds only a foreign address: in both
// the second reader must still be asked.
TEST(GetImgSecondScanTest, InvitationsOnlyZxingReadsAreArchivedAndReported) {
  struct Case {
    const char* what;
    std::vector<testing::PlacedCode> codes;
    std::vector<std::string> zbar;  // what ZBar alone reads
    int lines;
  };
  for (const Case& c :
       std::vector<Case>{{"turned invitation", {turned_code(invite)}, {}, 1},
                         {"upright other address, turned invitation",
                          {upright(elsewhere, 0.2), turned_code(invite, 0.68)},
                          {elsewhere},
                          1},
                         {"two turned invitations",
                          {turned_code(invite, 0.27), turned_code(other_invite, 0.73)},
                          {},
                          2}}) {
    SCOPED_TRACE(c.what);
    const std::string body = jpeg_of(c.codes);
    // Without this check, a ZBar that had read the turned code itself would let the test pass with
    // the second reader never used.
    ASSERT_EQ(zbar_symbols(body), c.zbar);
    Screening screening;
    std::string lines;
    // Lines are printed per invitation but the file is stored per picture, so two invitations give
    // the same line twice.
    for (int i = 0; i < c.lines; ++i) lines += line;
    EXPECT_EQ(screening.fetch(body), lines);
    EXPECT_EQ(testing::read_file(screening.archived()), body);
  }
}

// The picture holds two invitations, one for each reader. A single printed line shows that
// ZXing-cpp was not consulted once ZBar had found an invitation.
TEST(GetImgSecondScanTest, ZbarInvitationKeepsTheSecondReaderOut) {
  const std::string body = jpeg_of({upright(invite, 0.2), turned_code(other_invite, 0.68)});
  ASSERT_THAT(zbar_symbols(body), ElementsAre(invite));
  // Proves that the second reader would have found the other invitation, so its absence from the
  // output means something.
  ASSERT_THAT(read_qr_codes(decode_grey(body)), Contains(other_invite));
  Screening screening;
  EXPECT_EQ(screening.fetch(body), line);
}

// The second reader does read this code, so it is the address check that keeps the picture out,
// and not even the archive folder is made.
TEST(GetImgSecondScanTest, TurnedCodeWithAnotherAddressStaysUnarchived) {
  const std::string body = jpeg_of({turned_code(elsewhere)});
  ASSERT_THAT(zbar_symbols(body), IsEmpty());
  ASSERT_THAT(read_qr_codes(decode_grey(body)), ElementsAre(elsewhere));
  Screening screening;
  EXPECT_EQ(screening.fetch(body), "");
  EXPECT_FALSE(fs::exists(screening.fake.dir.path() / "img_ewm"));
}

}  // namespace
}  // namespace tieba
