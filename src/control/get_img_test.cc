/*
 * Runs get_img against a fake platform and checks its outcomes together: the name returned, the
 * lines printed, the files left on disk and the exception thrown. A test serves a generated
 * picture at one address, lets the collector fetch and screen it, then compares the whole work
 * folder with what is expected, so stray files fail it as well. Names can be predicted because the
 * random draws count upwards, and they run on from one fetch to the next within a test. The clock
 * starts at 2026-12-18, which gives the folder its name.
 */
#include <algorithm>
#include <fstream>

#include "control/tieba_cai.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/interrupt.h"
#include "testing/fakes.h"
#include "testing/pictures/pictures.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char picture_url[] = "http://tiebapic.baidu.com/forum/w%3D580/sign=ab12/cd34.jpg";
constexpr char invite[] = "https://weixin.qq.com/g/AwYAAHxx-Hb9";
// What FakeRandom's draws 0, 1, 2, … make of the 36 characters.
constexpr char first_name[] = "abcdefghijklmnop_2026-12-1.jpg";

using testing::read_file;

// Every file and folder under `root`, relative to it, sorted.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    paths.push_back(fs::relative(entry.path(), root).generic_string());
  }
  // Directory iteration has no fixed order, so the paths are sorted to let ElementsAre compare
  // them in sequence.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// An empty list gives a valid picture without a code.
std::string jpeg_with(const std::vector<std::string>& codes) {
  return testing::encode_jpeg(testing::qr_picture(codes));
}

// The fake must be declared before the collector, which is built from its platform and takes its
// start date before the test body runs.
class GetImgTest : public ::testing::Test {
 protected:
  std::string fetch(const std::string& body, const std::string& tail_info = "2026-12-1") {
    fake.http.serve(picture_url, body);
    return collector.get_img(picture_url, tail_info);
  }
  const fs::path& work() { return fake.dir.path(); }

  testing::FakePlatform fake{{2026, 12, 18}};
  tieba_cai collector{fake.platform};
};

// The complete listing shows that one picture leaves one file, with no temporary file beside it.
TEST_F(GetImgTest, OneInvitationIsArchivedOnceAndReported) {
  const std::string body = jpeg_with({invite});
  EXPECT_EQ(fetch(body), first_name);
  EXPECT_EQ(fake.console.out, std::string("检测到微信二维码：") + first_name + "\n");
  EXPECT_THAT(tree(work()), ElementsAre("img_ewm", "img_ewm/2026-12-18",
                                        std::string("img_ewm/2026-12-18/") + first_name));
  EXPECT_EQ(read_file(work() / "img_ewm" / "2026-12-18" / first_name), body);
}

TEST_F(GetImgTest, AskedForWithNoHeadersOfItsOwnAndTwoSecondsInAll) {
  fetch(jpeg_with({}));
  ASSERT_EQ(fake.http.requests.size(), 1u);
  const HttpOptions& options = fake.http.requests[0].options;
  EXPECT_EQ(fake.http.requests[0].url, picture_url);
  EXPECT_THAT(options.headers, IsEmpty());
  EXPECT_EQ(options.total_timeout_ms, 2000);
  // A connection limit above the total of 2000 ms could never take effect.
  EXPECT_LE(options.connect_timeout_ms, 2000);
}

// The alphabet is a to z and then 0 to 9, so draw 16 gives q, draw 26 gives 0 and draw 32 gives 6.
// Pictures without a code use up sixteen draws as well, and the date is appended as given, without
// padding.
TEST_F(GetImgTest, NameIsSixteenDrawsFromTheAlphabetThenThePostDate) {
  fetch(jpeg_with({}));
  // The second picture goes on with the draws: 16…31, then 32…35 and 0…11.
  EXPECT_EQ(fetch(jpeg_with({}), "2026-1-10"), "qrstuvwxyz012345_2026-1-10.jpg");
  EXPECT_EQ(fetch(jpeg_with({}), "2026-12-18"), "6789abcdefghijkl_2026-12-18.jpg");
}

TEST_F(GetImgTest, TwoInvitationsInOnePictureGiveTwoLinesAndOneFile) {
  const std::string body = jpeg_with({invite, "https://weixin.qq.com/g/second-group"});
  fetch(body);
  const std::string line = std::string("检测到微信二维码：") + first_name + "\n";
  EXPECT_EQ(fake.console.out, line + line);
  EXPECT_THAT(tree(work() / "img_ewm" / "2026-12-18"), ElementsAre(first_name));
  EXPECT_EQ(read_file(work() / "img_ewm" / "2026-12-18" / first_name), body);
}

TEST_F(GetImgTest, PicturesWithoutAnInvitationLeaveNothing) {
  for (const auto& codes : std::vector<std::vector<std::string>>{
           {}, {"https://example.com/g/not-wechat"}, {"weixin.qq.com/g/no-scheme"}}) {
    SCOPED_TRACE(codes.empty() ? "no code" : codes[0]);
    EXPECT_NO_THROW(fetch(jpeg_with(codes)));
    EXPECT_EQ(fake.console.out, "");
    EXPECT_THAT(tree(work()), IsEmpty());
  }
}

// The cut JPEG keeps its first three quarters and once held an invitation; it must fail as a whole
// instead of being screened in part.
TEST_F(GetImgTest, WhatIsNotAPictureFailsAndLeavesNothing) {
  const std::string jpeg = jpeg_with({invite});
  for (const auto& [what, body] : std::vector<std::pair<const char*, std::string>>{
           {"html error page", "<!DOCTYPE html><title>404</title><h1>Not Found</h1>"},
           {"empty body", ""},
           {"truncated jpeg", jpeg.substr(0, jpeg.size() * 3 / 4)}}) {
    SCOPED_TRACE(what);
    EXPECT_THROW(fetch(body), Failure);
    EXPECT_EQ(fake.console.out, "");
    EXPECT_THAT(tree(work()), IsEmpty());
  }
}

// The client's error passes through get_img to the caller.
TEST_F(GetImgTest, FailedDownloadLeavesNothing) {
  EXPECT_THROW(collector.get_img("http://tiebapic.baidu.com/unserved.jpg", "2026-12-1"), HttpError);
  EXPECT_EQ(fake.console.out, "");
  EXPECT_THAT(tree(work()), IsEmpty());
}

TEST_F(GetImgTest, RunPassingMidnightKeepsTheStartDateForTheFolder) {
  // The collector already exists, so moving the clock changes nothing for the folder: it stays
  // 2026-12-18, while the file name carries the post date 2026-12-19.
  fake.clock.date = {2026, 12, 19};
  fetch(jpeg_with({invite}), "2026-12-19");
  EXPECT_THAT(tree(work() / "img_ewm"),
              ElementsAre("2026-12-18", "2026-12-18/abcdefghijklmnop_2026-12-19.jpg"));
}

// A plain file named img_ewm blocks the folder. The line is printed only after the picture is
// stored, so a failure here must leave the console empty.
TEST_F(GetImgTest, ArchiveFolderThatCannotBeMadeFailsWithoutALine) {
  std::ofstream(work() / "img_ewm") << "a file in the way";
  EXPECT_THROW(fetch(jpeg_with({invite})), Failure);
  EXPECT_EQ(fake.console.out, "");
  EXPECT_THAT(tree(work()), ElementsAre("img_ewm"));
  EXPECT_EQ(read_file(work() / "img_ewm"), "a file in the way");
}

TEST_F(GetImgTest, InterruptDuringTheDownloadDropsThePicture) {
  // The interrupt is raised from within the request. The picture served is a good one, so only the
  // interrupt can be what drops it.
  fake.http.on_get = [this](const std::string&) { fake.interrupts.simulate(); };
  EXPECT_THROW(fetch(jpeg_with({invite})), Interrupted);
  EXPECT_EQ(fake.console.out, "");
  EXPECT_THAT(tree(work()), IsEmpty());
}

// The bytes are stored as received, not encoded again, and the name ends in .jpg even for a PNG.
TEST_F(GetImgTest, TransparentPngCarriesItsCode) {
  const std::string body = testing::encode_png(testing::transparent_qr_picture(invite), true);
  fetch(body);
  EXPECT_EQ(fake.console.out, std::string("检测到微信二维码：") + first_name + "\n");
  EXPECT_EQ(read_file(work() / "img_ewm" / "2026-12-18" / first_name), body);
}

}  // namespace
}  // namespace tieba
