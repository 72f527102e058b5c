// get_img with the real HTTP client against the local server.
#include <strings.h>

#include "control/tieba_cai.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fakes.h"
#include "testing/fixture_server.h"
#include "testing/pictures/pictures.h"
#include "walk/forum_site.h"

namespace tieba {
namespace {

namespace fs = std::filesystem;

constexpr char picture_url[] = "http://tiebapic.baidu.com/forum/w%3D580/sign=ab12/cd34.jpg";
constexpr char invite[] = "https://weixin.qq.com/g/AwYAAHxx-Hb9";
// The sixteen letters come from the fake random source's draws 0 to 15; the date after the
// underscore is the text that fetch_from passes as the second argument.
constexpr char first_name[] = "abcdefghijklmnop_2026-12-1.jpg";

using testing::read_file;

std::string jpeg_with(const std::vector<std::string>& codes) {
  return testing::encode_jpeg(testing::qr_picture(codes));
}

// Header names are compared without regard to case, as HTTP requires, but the value has to equal
// user_agent in full.
bool sent_browser_agent(const testing::SeenRequest& seen) {
  for (const auto& [name, value] : seen.headers) {
    if (strcasecmp(name.c_str(), "User-Agent") == 0 && value == user_agent) return true;
  }
  return false;
}

class GetImgDownloadTest : public ::testing::Test {
 protected:
  // Only the HTTP client is real: it is given the fixture server's CA bundle and connection
  // mapping, so the public host names in the URLs reach the local server. The client is declared
  // before the platform built from it, and so outlives it.
  std::string fetch_from(const testing::FixtureServer& server, const std::string& url) {
    const auto http = make_curl_http({testing::FixtureServer::ca_bundle(), server.connect_to()});
    Platform platform{*http,        fake.console, fake.clock,      fake.sleeper,
                      fake.browser, fake.random,  fake.interrupts, fake.dir.path()};
    return tieba_cai(platform).get_img(url, "2026-12-1");
  }

  testing::FakePlatform fake{{2026, 12, 18}};
};

// The plain request is answered with a 302 to an https address, so exactly two requests are
// expected, the first without TLS and the second with it. The archived file must equal the served
// body byte for byte.
TEST_F(GetImgDownloadTest, RedirectToHttpsIsFollowedAndTheBodyArchived) {
  const std::string body = jpeg_with({invite});
  testing::FixtureServer server(
      {{.target = "/forum/w%3D580/sign=ab12/cd34.jpg",
        .status = 302,
        .headers = {{"Location", "https://tiebapic.baidu.com/moved/cd34.jpg"}}},
       {.target = "/moved/cd34.jpg", .body = body, .headers = {{"Content-Type", "image/jpeg"}}}});
  EXPECT_EQ(fetch_from(server, picture_url), first_name);
  EXPECT_EQ(fake.console.out, std::string("检测到微信二维码：") + first_name + "\n");
  EXPECT_EQ(read_file(fake.dir.path() / "img_ewm" / "2026-12-18" / first_name), body);
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].tls);
  EXPECT_TRUE(seen[1].tls);
  EXPECT_FALSE(sent_browser_agent(seen[0]) || sent_browser_agent(seen[1]));
}

// With no routes the server has only its error page to give. The single request shows that the
// reply did arrive and was not asked for again.
TEST_F(GetImgDownloadTest, ErrorPageServedWithStatus404IsNotAPicture) {
  testing::FixtureServer server({});
  EXPECT_THROW(fetch_from(server, picture_url), Failure);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(fake.console.out, "");
  EXPECT_TRUE(fs::is_empty(fake.dir.path()));
}

// A picture has two seconds in all, so a reply delayed by 4 s comes too late.
TEST_F(GetImgDownloadTest, SlowOrStalledRepliesRunIntoTheTimeOut) {
  const std::string body = jpeg_with({invite});
  testing::FixtureServer server({{.target = "/slow.jpg", .body = body, .delay_s = 4},
                                 {.target = "/stalled.jpg", .body = body, .stall = true}});
  for (const char* url :
       {"https://tiebapic.baidu.com/slow.jpg", "http://tiebapic.baidu.com/stalled.jpg"}) {
    SCOPED_TRACE(url);
    EXPECT_THROW(fetch_from(server, url), HttpError);
  }
  EXPECT_EQ(fake.console.out, "");
  // An empty work folder also rules out img_ewm, which must not be made before a picture is there
  // to store.
  EXPECT_TRUE(fs::is_empty(fake.dir.path()));
}

}  // namespace
}  // namespace tieba
