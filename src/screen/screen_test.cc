// Screening on its own: fake download and random source, real decoding and
// ZBar.
#include "screen/screen.h"

#include <stdexcept>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/errors.h"
#include "screen/decode.h"
#include "screen/invitation.h"
#include "screen/scan.h"
#include "testing/fakes.h"
#include "testing/pictures/distorted_pictures.h"
#include "testing/pictures/large_pictures.h"
#include "testing/pictures/pictures.h"

namespace tieba {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

constexpr char link[] = "http://pictures.test/a.jpg";
constexpr char invite[] = "https://weixin.qq.com/g/AwYAAHxx-Hb9";
constexpr char second_invite[] = "https://weixin.qq.com/g/second-group";

// GoogleTest builds a new fixture for each test, so served bodies, random draws and interrupt
// counts start afresh, but they carry over between several calls of screen() within one test.
class ScreenPictureTest : public ::testing::Test {
 protected:
  // Serves the body under the fixed link, then runs the real screen_picture on it. The date has a
  // one-digit day, which must reach the file name unpadded.
  PictureOutcome screen(const std::string& body) {
    http.serve(link, body);
    return screen_picture(tools, link, "2026-12-1");
  }

  testing::FakeHttp http;
  testing::FakeRandom random;
  testing::FakeInterrupts interrupts;
  // Holds references to the three fakes above, so a test can change them between or during
  // screenings and screen_picture sees the change.
  ScreeningTools tools{http, random, interrupts};
};

TEST_F(ScreenPictureTest, InvitationsAreArchivedAndListedInZBarsOrder) {
  // The middle code is readable but is no group invitation, so it must be missing from the outcome
  // while its two neighbours stay.
  const std::string body =
      testing::encode_jpeg(testing::qr_picture({invite, "https://example.com/x", second_invite}));
  const PictureOutcome outcome = screen(body);
  EXPECT_FALSE(outcome.failed());
  EXPECT_EQ(outcome.reason(), "");
  // The sixteen draws from the fake random source walk up the alphabet from 'a' to 'p', which
  // makes the name predictable.
  EXPECT_EQ(outcome.name, "abcdefghijklmnop_2026-12-1.jpg");
  // This fixes which invitations are found, whatever their order; the next line fixes the order by
  // running the decoder, ZBar and the filter directly on the same bytes.
  EXPECT_THAT(outcome.invitations, UnorderedElementsAre(invite, second_invite));
  EXPECT_EQ(outcome.invitations, invitations(scan_symbols(decode_grey(body))));  // ZBar's order
  // The bytes are kept exactly as downloaded, not encoded again.
  EXPECT_EQ(outcome.picture, body);
}

TEST_F(ScreenPictureTest, PictureWithoutInvitationIsNamedButNotArchived) {
  // A code that reads well but holds no invitation: the outcome is a success with nothing to keep,
  // which differs from a failure.
  const PictureOutcome outcome = screen(testing::encode_png(testing::qr_picture({"hello"}), false));
  EXPECT_FALSE(outcome.failed());
  EXPECT_EQ(outcome.name, "abcdefghijklmnop_2026-12-1.jpg");
  EXPECT_THAT(outcome.invitations, IsEmpty());
  EXPECT_THAT(outcome.picture, IsEmpty());
}

TEST_F(ScreenPictureTest, FailuresEndInTheOutcomeWithTheirReason) {
  // Nothing is served under this link, so the download itself throws, before a name is drawn.
  const PictureOutcome unserved =
      screen_picture(tools, "http://pictures.test/none.jpg", "2026-12-1");
  EXPECT_TRUE(unserved.failed());
  EXPECT_EQ(unserved.name, "");
  EXPECT_EQ(unserved.reason(), "http://pictures.test/none.jpg（Couldn't connect to server）");
  // The stored exception keeps its type, so a caller can still tell a download error from others.
  EXPECT_THROW(std::rethrow_exception(unserved.failure), HttpError);

  // Here the download succeeds and the decoding throws. The wording comes from the decoder, so the
  // test asks only that there is some.
  const PictureOutcome not_a_picture = screen("<html>404</html>");
  EXPECT_TRUE(not_a_picture.failed());
  EXPECT_NE(not_a_picture.reason(), "");
  EXPECT_THAT(not_a_picture.invitations, IsEmpty());
  EXPECT_THAT(not_a_picture.picture, IsEmpty());
}

TEST_F(ScreenPictureTest, AnInterruptIsAFailureOfThisPictureOnly) {
  // The interrupt arrives during the download, so it is already pending at the first check, ahead
  // of the decoding.
  http.on_get = [this](const std::string&) { interrupts.simulate(); };
  const PictureOutcome outcome = screen(testing::encode_jpeg(testing::qr_picture({invite})));
  EXPECT_TRUE(outcome.failed());
  // The interrupt is stored in the outcome like other failures and does not escape from
  // screen_picture.
  EXPECT_THROW(std::rethrow_exception(outcome.failure), Interrupted);
  EXPECT_THAT(outcome.invitations, IsEmpty());
  EXPECT_THAT(outcome.picture, IsEmpty());
}

// Larger than the raster in every format but JPEG: shrunk while decoded,
// and their codes read, on either of WeChat's hosts.
TEST_F(ScreenPictureTest, BannersAndLongScreenshotsAreShrunkAndTheirCodesRead) {
  constexpr char newer_host[] = "https://c.weixin.com/g/AwYAAHxx-Banner";
  const testing::Picture banner = testing::wide_banner(invite, newer_host);
  const testing::Picture screenshot = testing::long_screen(second_invite);
  // Each row pairs an encoded picture with the codes expected from it; the banner carries two, one
  // for each host, and the screenshot one.
  const struct {
    const char* name;
    std::string body;
    std::vector<std::string> found;
  } cases[] = {
      {"banner png", testing::encode_png(banner, false), {invite, newer_host}},
      {"banner bmp", testing::encode_bmp(banner, 24), {invite, newer_host}},
      {"long screenshot png", testing::encode_png(screenshot, false), {second_invite}},
      {"long screenshot lossy webp", testing::encode_webp(screenshot, false), {second_invite}},
      {"long screenshot gif", testing::encode_gif(screenshot), {second_invite}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureOutcome outcome = screen(c.body);
    EXPECT_FALSE(outcome.failed()) << outcome.reason();
    // Compared without order, since the rows list codes by picture and not by the order of
    // reading.
    EXPECT_THAT(outcome.invitations, ::testing::UnorderedElementsAreArray(c.found));
  }
}

// A Ctrl-C while the picture is read, first during ZBar's reading (after
// the checks that follow the download and the decoding), then during each
// later one: the picture is skipped at the next check, before another
// reading begins.
TEST_F(ScreenPictureTest, AnInterruptDuringTheReadingsSkipsThePictureBeforeTheNextReading) {
  // Without a code no reading can yield an invitation and end the run early.
  const std::string body = testing::photo_without_code(0);
  ASSERT_FALSE(screen(body).failed());
  const unsigned checks = interrupts.checks;
  // The first clause makes the body run at least once, with 2, whatever the count from the
  // uninterrupted run.
  for (unsigned after = 2; after == 2 || after < checks; ++after) {
    SCOPED_TRACE(after);
    // The fake is shared by all the runs in this test, so its count is cleared before each one.
    interrupts.checks = 0;
    interrupts.arrives_after = after;
    const PictureOutcome outcome = screen(body);
    ASSERT_TRUE(outcome.failed());
    EXPECT_THROW(std::rethrow_exception(outcome.failure), Interrupted);
    EXPECT_EQ(interrupts.checks, after + 1);
  }
}

}  // namespace
}  // namespace tieba
