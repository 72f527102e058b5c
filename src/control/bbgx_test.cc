/*
 * Runs bbgx with the real curl client against a local TLS server, while console, sleeper and
 * browser are fakes, and checks what it prints, warns of, opens and ends with. Harness puts the
 * parts together, and its run() gathers the result in an Outcome. The CONNECT_TO entries steer the
 * built-in address to the local server, so that address is used unchanged; BbgxTest skips its
 * tests when it lies on another host. Plain notices are rows of cases(), while the later tests
 * need a special server, a look at the requests or a hook in the pause.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/settings.h"
#include "control/tieba_cai.h"
#include "testing/fakes.h"
#include "testing/fixture_server.h"

namespace tieba {
namespace {

using testing::Certificate;
using testing::FixtureServer;
using testing::Route;

// Must be the host in notice_url. The reserved .invalid ending has no public DNS entry, so a
// request that missed the local server could not reach a real one.
constexpr char kHost[] = "tieba-cai.invalid";
const std::string kSeparator = "\n" + std::string(33, '#') + "\n\n";
// Stands for a reason whose wording is not pinned, such as one that ends in the client's own text.
constexpr char kAnyReason[] = "*";

// The path of the built-in address, the one the local server must answer.
std::optional<std::string> notice_target() {
  const std::string url = notice_url;
  const std::string prefix = std::string("https://") + kHost + "/";
  if (url.rfind(prefix, 0) != 0) return std::nullopt;
  // Steps back over the prefix's closing slash, since a request target starts with one.
  return url.substr(prefix.size() - 1);
}

struct Outcome {
  std::string transcript;  // standard output, with "<pause N>" lines
  std::string err;
  std::vector<std::string> opened;
  bool opened_before_pause = false;
  std::optional<int> end_status;  // set when bbgx ended the program
};

// The collector on fake parts, but for the real client, which the given
// CONNECT_TO entries send to a local server.
struct Harness {
  explicit Harness(const std::vector<std::string>& connect_to)
      : http(make_curl_http(CurlSettings{FixtureServer::ca_bundle(), connect_to})),
        platform{*http,        fake.console, fake.clock,      fake.sleeper,
                 fake.browser, fake.random,  fake.interrupts, fake.dir.path()} {}

  Outcome run() {
    Outcome outcome;
    // The browser may open only after the pause, so this records at that moment whether it has
    // been opened already.
    fake.sleeper.on_sleep = [&] { outcome.opened_before_pause = !fake.browser.opened.empty(); };
    // EndProgram is an expected ending and becomes end_status; anything else, Interrupted
    // included, passes through to the test.
    try {
      tieba_cai(platform).bbgx();
    } catch (const EndProgram& end) {
      outcome.end_status = end.status;
    }
    outcome.transcript = fake.console.transcript;
    outcome.err = fake.console.err;
    outcome.opened = fake.browser.opened;
    return outcome;
  }

  // The order matters: platform is built from fake and *http, so both must be initialised before
  // it.
  testing::FakePlatform fake;
  std::unique_ptr<Http> http;
  Platform platform;
};

Outcome run_bbgx(const std::vector<std::string>& connect_to) { return Harness(connect_to).run(); }

std::string warning(const std::string& reason) {
  return "提示：无法读取软件公告（" + reason + "），继续运行。\n";
}

void expect_warning(const Outcome& outcome, const std::string& reason) {
  if (reason != kAnyReason) {
    EXPECT_EQ(outcome.err, warning(reason));
    return;
  }
  // The length check rejects an empty reason, the line count a warning that spans several lines.
  const std::string head = "提示：无法读取软件公告（", tail = "），继续运行。\n";
  EXPECT_TRUE(outcome.err.starts_with(head) && outcome.err.ends_with(tail) &&
              outcome.err.size() > head.size() + tail.size() &&
              std::count(outcome.err.begin(), outcome.err.end(), '\n') == 1)
      << outcome.err;
}

// The warning names the cause in words, then the client's own reason.
void expect_cause(const Outcome& outcome, const std::string& cause) {
  expect_warning(outcome, kAnyReason);
  EXPECT_TRUE(outcome.err.starts_with("提示：无法读取软件公告（" + cause + "，")) << outcome.err;
}

class BbgxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so the empty optional is
    // never dereferenced.
    if (!notice_target()) GTEST_SKIP() << "the notice address is not on " << kHost;
    target_ = *notice_target();
  }
  std::string target_;
};

struct Case {
  const char* name;
  std::vector<Route> routes;  // "@" stands for the notice address
  std::string transcript;     // everything printed, pauses included
  std::string warning;        // the reason in the warning; "" for none
  std::vector<std::string> opened = {};
  bool ends = false;
};

Route notice(std::string body, int status = 200) { return Route{"@", status, std::move(body)}; }

std::vector<Case> cases() {
  const std::string big_line(std::size_t{1} << 20, 'x');
  // A final line feed opens one more, empty line: after version, address and message it makes a
  // fourth, which is announced as a blank line, while without it there are three lines and a
  // warning. One CR is dropped per line, so a 0 followed by two CRs keeps one, no longer equals 0
  // and is printed.
  return {
      {"nothing to say", {notice("1.0\nhttps://d.invalid/\n有新版本：\n0\n")}, "", ""},
      {"announcement",
       {notice("1.0\nhttps://d.invalid/\n有新版本：\n本周六维护。\n第五行不显示\n")},
       kSeparator + "本周六维护。\n",
       ""},
      {"empty line 4 from a final line feed", {notice("1.0\nurl\nmsg\n")}, kSeparator + "\n", ""},
      {"older notice", {notice("0.9\nurl\nmsg\n0")}, "", ""},
      {"same version written longer, blanks around", {notice(" 1.0.0\t\nurl\nmsg\n0")}, "", ""},
      {"newer version",
       {notice("1.1\nhttps://tieba-cai.invalid/dl?v=1.1\n发现新版本：\n")},
       "发现新版本：https://tieba-cai.invalid/dl?v=1.1\n<pause 3>\n",
       "",
       {"https://tieba-cai.invalid/dl?v=1.1"},
       true},
      {"newer by number, not by text",
       {notice("01.1\nHTTP://D.INVALID/\nm")},
       "mHTTP://D.INVALID/\n<pause 3>\n",
       "",
       {"HTTP://D.INVALID/"},
       true},
      {"line 2 not a web address",
       {notice("2\nfile:///etc/passwd\n请下载：\n0\n")},
       "请下载：file:///etc/passwd\n<pause 3>\n",
       "",
       {},
       true},
      {"CR LF, nothing to say", {notice("1.0\r\nurl\r\nmsg\r\n0\r\n")}, "", ""},
      {"CR LF announcement", {notice("1.0\r\nurl\r\nmsg\r\n公告\r\n")}, kSeparator + "公告\n", ""},
      {"CR LF update",
       {notice("2\r\nhttps://d.invalid/\r\n新版：\r\n0\r\n")},
       "新版：https://d.invalid/\n<pause 3>\n",
       "",
       {"https://d.invalid/"},
       true},
      {"only one CR dropped", {notice("1.0\nurl\nmsg\n0\r\r\n")}, kSeparator + "0\r\n", ""},
      {"three lines, no update", {notice("1.0\nurl\nmsg")}, "", "只有 3 行，需要 4 行"},
      {"two lines, update", {notice("1.1\nhttps://d.invalid/")}, "", "只有 2 行，需要 3 行"},
      {"empty line 3 from a final line feed",
       {notice("1.1\nhttps://d.invalid/\n")},
       "https://d.invalid/\n<pause 3>\n",
       "",
       {"https://d.invalid/"},
       true},
      {"empty body", {notice("")}, "", "第 1 行不是版本号"},
      {"invalid UTF-8", {notice("1.0\nurl\nmsg\n\xC0\xAF\n")}, "", "内容不是 UTF-8 文本"},
      {"HTML page", {notice("<html><body>1.1</body></html>\n\n\n\n")}, "", "第 1 行不是版本号"},
      {"404 page", {}, "", "服务器上没有这个文件，HTTP 404"},
      {"error status with a notice body",
       {notice("1.1\nhttps://d.invalid/\nm\n0\n", 503)},
       "",
       "服务器出了故障，HTTP 503"},
      {"redirect to a missing page",
       {Route{"@", 302, "", {{"Location", "https://tieba-cai.invalid/gone"}}}},
       "",
       "服务器上没有这个文件，HTTP 404"},
      {"redirect to a notice",
       {Route{"@", 301, "", {{"Location", "/yy/moved.txt"}}},
        Route{"/yy/moved.txt", 200, "1.0\nu\nm\n搬家了\n"}},
       kSeparator + "搬家了\n",
       ""},
      {"body over 1 MiB", {notice("1.0\nurl\nmsg\n" + big_line + "\n")}, "", kAnyReason},
  };
}

TEST_F(BbgxTest, HandlesEachNotice) {
  for (Case c : cases()) {
    SCOPED_TRACE(c.name);
    for (Route& route : c.routes) {
      if (route.target == "@") route.target = target_;
    }
    FixtureServer server(c.routes);
    Outcome outcome = run_bbgx(server.connect_to());
    EXPECT_EQ(outcome.transcript, c.transcript);
    if (c.warning.empty()) {
      EXPECT_EQ(outcome.err, "");
    } else {
      expect_warning(outcome, c.warning);
    }
    EXPECT_EQ(outcome.opened, c.opened);
    EXPECT_FALSE(outcome.opened_before_pause);
    EXPECT_EQ(outcome.end_status, c.ends ? std::optional<int>(0) : std::nullopt);
  }
}

TEST_F(BbgxTest, SendsOnePlainRequestWithoutUserAgent) {
  FixtureServer server({Route{target_, 200, "1.0\nurl\nmsg\n0\n"}});
  run_bbgx(server.connect_to());
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].host, kHost);
  EXPECT_EQ(requests[0].target, target_);
  EXPECT_TRUE(requests[0].tls);
  for (const auto& [name, value] : requests[0].headers) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(lower, "user-agent") << value;
    EXPECT_NE(lower, "cookie") << value;
    EXPECT_NE(lower, "referer") << value;
  }
}

// Whoever sits on the way could answer a plain request with a forged update;
// the redirect to it fails at once, on the first hop or a later one.
TEST_F(BbgxTest, RefusesARedirectToPlainHttp) {
  // Version 9.9 is far above 1.0, so following the redirect would show up as a printed update, an
  // opened page and an end status.
  const Route forged{"/forged", 200, "9.9\nhttps://d.invalid/forged\n请更新：\n0\n"};
  // The first is a plain address at once; the second reaches it through /hop, which is still
  // served over TLS.
  for (std::string location : {"http://tieba-cai.invalid/forged", "/hop"}) {
    SCOPED_TRACE(location);
    FixtureServer server({Route{target_, 302, "", {{"Location", location}}},
                          Route{"/hop", 302, "", {{"Location", "http://tieba-cai.invalid/forged"}}},
                          forged});
    Outcome outcome = run_bbgx(server.connect_to());
    expect_cause(outcome, "网址无法使用");
    EXPECT_EQ(outcome.transcript, "");
    EXPECT_TRUE(outcome.opened.empty());
    EXPECT_FALSE(outcome.end_status);
    std::vector<testing::SeenRequest> seen = server.requests();
    ASSERT_FALSE(seen.empty());
    for (const auto& request : seen) {
      EXPECT_TRUE(request.tls) << request.target;
      EXPECT_NE(request.target, "/forged");
    }
  }
}

// The body announces 1.1, so a client that accepted the certificate would print an update in place
// of the warning.
TEST_F(BbgxTest, WarnsOnAnUntrustedCertificate) {
  FixtureServer server({Route{target_, 200, "1.1\nhttps://d.invalid/\nm\n0\n"}},
                       Certificate::untrusted);
  Outcome outcome = run_bbgx(server.connect_to());
  expect_cause(outcome, "服务器的证书无法验证");
  EXPECT_EQ(outcome.transcript, "");
  EXPECT_TRUE(outcome.opened.empty());
  EXPECT_FALSE(outcome.end_status);
}

// A socket that is bound but never listens refuses every connection to its port.
TEST_F(BbgxTest, WarnsWhenTheServerIsUnreachable) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is still 0, so bind picks a free one and getsockname reads it back. The
  // socket stays open during the run so that no other process can take that port.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  std::string port = std::to_string(ntohs(addr.sin_port));
  Outcome outcome = run_bbgx({std::string(kHost) + ":443:127.0.0.1:" + port});
  close(fd);
  expect_cause(outcome, "服务器拒绝连接");
  EXPECT_EQ(outcome.transcript, "");
  EXPECT_FALSE(outcome.end_status);
}

TEST_F(BbgxTest, LetsAnInterruptDuringThePauseThrough) {
  FixtureServer server({Route{target_, 200, "1.1\nhttps://d.invalid/\nm\n0\n"}});
  // Uses Harness directly, since run() would replace the on_sleep hook and so lose the interrupt.
  Harness harness(server.connect_to());
  harness.fake.sleeper.on_sleep = [] { throw Interrupted{}; };
  EXPECT_THROW(tieba_cai(harness.platform).bbgx(), Interrupted);
  EXPECT_TRUE(harness.fake.browser.opened.empty());
}

}  // namespace
}  // namespace tieba
