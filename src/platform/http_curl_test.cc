/*
 * Fetches through the libcurl client from a FixtureServer that plays scripted routes, over real
 * connections and TLS. CONNECT_TO entries lead the public host names to that server, so URLs, Host
 * headers and certificate checks stay as in real use. A test sets up routes, calls get() and
 * compares the reply or the exception with what server.requests() recorded. Interrupts are state
 * of the whole process: one left pending would end the next fetch, so the tests that raise one
 * make sure it is used up or forgotten.
 */
#include <strings.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/http.h"
#include "platform/interrupt.h"
#include "testing/fakes.h"
#include "testing/fixture_server.h"
#include "testing/gzip.h"

namespace tieba {
namespace {

using testing::Certificate;
using testing::FixtureServer;
using ::testing::HasSubstr;
using testing::Route;

// Certificate checks stay on, so the fixture's CA bundle has to be given. The client copies the
// settings but connects only when get() runs, so the server must still be alive then.
std::unique_ptr<Http> client_for(const FixtureServer& server) {
  return make_curl_http(
      {.ca_bundle = FixtureServer::ca_bundle(), .connect_to = server.connect_to()});
}

// Names are compared without regard to case, as HTTP treats them. The first match counts, and
// nullopt tells a header that never came from one sent with an empty value.
std::optional<std::string> header(const testing::SeenRequest& seen, const std::string& name) {
  for (const auto& [key, value] : seen.headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

TEST(HttpCurlTest, TrustedCertificateWorksAndUntrustedFails) {
  std::vector<Route> routes = {{.target = "/p", .body = "page"}};
  FixtureServer good(routes);
  HttpReply reply = client_for(good)->get("https://tieba.baidu.com/p", {});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "page");
  ASSERT_EQ(good.requests().size(), 1u);
  EXPECT_TRUE(good.requests()[0].tls);
  EXPECT_EQ(good.requests()[0].host, "tieba.baidu.com");

  FixtureServer bad(routes, Certificate::untrusted);
  EXPECT_THROW(client_for(bad)->get("https://tieba.baidu.com/p", {}), HttpError);
  // The handshake fails before the client writes its request, so the address and headers never
  // reach a server it cannot verify.
  EXPECT_TRUE(bad.requests().empty());
}

TEST(HttpCurlTest, ErrorStatusIsAReplyNotAFailure) {
  // Without routes the server answers 404 by itself. get() throws for a failed transfer only;
  // judging the status is left to the caller.
  FixtureServer server({});
  HttpReply reply = client_for(server)->get("https://tieba.baidu.com/missing", {});
  EXPECT_EQ(reply.status, 404);
  EXPECT_THAT(reply.body, HasSubstr("404 Not Found"));
  EXPECT_EQ(reply.charset, "utf-8");
}

TEST(HttpCurlTest, FollowsRedirectsToTheLastReply) {
  // The chain goes from http to https and then through a relative Location. The middle reply has a
  // body and a charset of its own, so anything kept from a followed redirect would show in the
  // result.
  FixtureServer server({
      {.target = "/a", .status = 301, .headers = {{"Location", "https://tieba.baidu.com/b"}}},
      {.target = "/b",
       .status = 302,
       .body = "moved",
       .headers = {{"Location", "/c"}, {"Content-Type", "text/plain; charset=gbk"}}},
      {.target = "/c", .status = 203, .body = "end", .headers = {{"Content-Type", "text/x"}}},
  });
  HttpReply reply = client_for(server)->get("http://tieba.baidu.com/a", {});
  EXPECT_EQ(reply.status, 203);
  EXPECT_EQ(reply.body, "end");
  // The last Content-Type has no charset parameter; the gbk of /b must not stand in for it.
  EXPECT_EQ(reply.charset, "");
  std::vector<testing::SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[0].tls);
  EXPECT_TRUE(seen[1].tls);
  EXPECT_EQ(seen[2].target, "/c");
}

TEST(HttpCurlTest, RedirectLimitAndSchemes) {
  std::vector<Route> routes;
  for (int i = 0; i < 11; ++i) {  // /r0 → /r1 → … → /r11: eleven redirects
    routes.push_back({.target = "/r" + std::to_string(i),
                      .status = 302,
                      .headers = {{"Location", "/r" + std::to_string(i + 1)}}});
  }
  routes.push_back({.target = "/r11", .body = "too far"});
  routes.push_back(
      {.target = "/ftp", .status = 302, .headers = {{"Location", "ftp://127.0.0.1/x"}}});
  routes.push_back(
      {.target = "/file", .status = 302, .headers = {{"Location", "file:///etc/passwd"}}});
  FixtureServer server(routes);
  auto http = client_for(server);
  // From /r1 the hops to /r11 number exactly ten, the CURLOPT_MAXREDIRS limit. Starting at /r0
  // adds an eleventh, which fails.
  EXPECT_EQ(http->get("https://tieba.baidu.com/r1", {}).body, "too far");  // ten redirects
  for (std::string target : {"/r0", "/ftp", "/file"}) {
    EXPECT_THROW(http->get("https://tieba.baidu.com" + target, {}), HttpError) << target;
  }
  // A file address given directly is stopped by the list of allowed protocols, a separate option
  // from the one that stops the redirects above.
  EXPECT_THROW(http->get("file:///etc/hostname", {}), HttpError);
}

TEST(HttpCurlTest, HttpsRedirectsOnlyRefusesPlainHttpBeforeAnyRequestGoesThere) {
  FixtureServer server({
      {.target = "/down", .status = 302, .headers = {{"Location", "http://tieba.baidu.com/end"}}},
      {.target = "/hop", .status = 302, .headers = {{"Location", "/down"}}},
      {.target = "/across",
       .status = 301,
       .headers = {{"Location", "https://tieba-cai.invalid/end"}}},
      {.target = "/end", .body = "end"},
  });
  auto http = client_for(server);
  const HttpOptions https_only{.https_redirects_only = true};
  // /down leaves https at its first redirect and /hop at its second, so the rule must hold at each
  // hop and not just for the first Location.
  for (std::string target : {"/down", "/hop"}) {
    EXPECT_THROW(http->get("https://tieba.baidu.com" + target, https_only), HttpError) << target;
  }
  // The option limits the scheme and not the host: another host over https is still followed.
  EXPECT_EQ(http->get("https://tieba.baidu.com/across", https_only).body, "end");
  // This check has to come before the unrestricted fetch below, which adds a plain http request to
  // the same record.
  for (const auto& seen : server.requests()) EXPECT_TRUE(seen.tls) << seen.target;
  EXPECT_EQ(http->get("https://tieba.baidu.com/down", {}).body, "end");  // others follow http
  EXPECT_FALSE(server.requests().back().tls);
}

// Each host keeps one connection while the server keeps it alive; one that
// the server closed is replaced. Requests still carry only their own headers.
TEST(HttpCurlTest, RequestsShareOneConnectionPerHost) {
  FixtureServer server({
      {.target = "/page", .body = "page"},
      {.target = "/pic", .body = "pic"},
      {.target = "/closing", .body = "last", .headers = {{"Content-Length", "4"}}},
  });
  // One client for all the requests: the pool belongs to the client, so a new one for each fetch
  // would share nothing.
  auto http = client_for(server);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(http->get("https://tieba.baidu.com/page", {.headers = {{"X-Round", "1"}}}).body,
              "page");
    EXPECT_EQ(http->get("http://tiebapic.baidu.com/pic", {}).body, "pic");
  }
  EXPECT_EQ(http->get("https://tieba.baidu.com/closing", {}).body, "last");
  EXPECT_EQ(http->get("https://tieba.baidu.com/page", {}).body, "page");
  std::vector<testing::SeenRequest> seen = server.requests();
  // Three rounds of page and picture fill places 0 to 5; /closing is 6 and the final page 7.
  ASSERT_EQ(seen.size(), 8u);
  std::set<int> page_connections, picture_connections;
  for (int i = 0; i < 6; ++i) {
    (seen[i].tls ? page_connections : picture_connections).insert(seen[i].connection);
    // Only the page requests were given X-Round. A picture request carrying it would mean that
    // options pass from one request to the next.
    EXPECT_EQ(header(seen[i], "X-Round"),
              seen[i].tls ? std::optional<std::string>("1") : std::nullopt);
  }
  EXPECT_EQ(page_connections.size(), 1u);
  EXPECT_EQ(picture_connections.size(), 1u);
  // The /closing reply still travels on the pooled page connection; the server ends it afterwards,
  // so request 7 needs a new one.
  EXPECT_EQ(seen[6].connection, *page_connections.begin());
  EXPECT_NE(seen[7].connection, seen[6].connection);
  EXPECT_FALSE(seen[0].resumed);
  EXPECT_TRUE(seen[7].resumed);  // the new connection took up the TLS session
  EXPECT_EQ(header(seen[7], "X-Round"), std::nullopt);
}

// A stated length reserves room for at most 1 MiB before the bytes arrive;
// the reply of a redirect (whose body is never kept) shows it plainly.
TEST(HttpCurlTest, AStatedLengthReservesAtMostOneMebibyte) {
  // The stated 60 MiB is under the default max_body of 64 MiB, so the cap on the reservation alone
  // decides: the smallest of 60, 64 and 1 MiB is 1 MiB.
  FixtureServer server({
      {.target = "/big",
       .status = 302,
       .body = "x",
       .headers = {{"Location", "/small"}, {"Content-Length", std::to_string(60 << 20)}}},
      {.target = "/small", .body = "small"},
  });
  HttpReply reply = client_for(server)->get("https://tieba.baidu.com/big", {});
  EXPECT_EQ(reply.body, "small");
  // One Transfer buffer serves the whole redirect chain, and the reply takes it over by move. Room
  // reserved for /big therefore still shows in the capacity of the five bytes of /small.
  EXPECT_LE(reply.body.capacity(), std::size_t{1} << 20);
}

TEST(HttpCurlTest, BodyCapCountsDecodedBytes) {
  // The caps lie on both sides of this length: 100000 bytes pass a cap of 100000 and fail one of
  // 99999, since on_body refuses only what goes beyond the cap.
  std::string big(100000, 'x');
  struct Case {
    const char* target;
    std::size_t cap;
    bool fails;
  } cases[] = {
      {"/length", 99999, true},    {"/length", 100000, false}, {"/chunked", 99999, true},
      {"/chunked", 100000, false}, {"/gzip", 99999, true},     {"/gzip", 100000, false},
  };
  // The three routes differ in what is known beforehand. A chunked reply states no length, and the
  // gzip one is far smaller on the wire than either cap, so it fails only if decoded bytes are
  // counted.
  FixtureServer server({
      {.target = "/length", .body = big},
      {.target = "/chunked", .body = big, .headers = {{"Transfer-Encoding", "chunked"}}},
      {.target = "/gzip", .body = testing::gzip(big), .headers = {{"Content-Encoding", "gzip"}}},
  });
  auto http = client_for(server);
  for (const Case& c : cases) {
    HttpOptions options{.max_body = c.cap};
    std::string url = std::string("https://tieba.baidu.com") + c.target;
    if (!c.fails) {
      EXPECT_EQ(http->get(url, options).body, big) << c.target;
      continue;
    }
    try {
      http->get(url, options);
      ADD_FAILURE() << c.target << " passed the cap";
    } catch (const HttpError& e) {
      // Checking the reason keeps another failure, such as a refused connection, from passing for
      // the cap.
      EXPECT_THAT(e.reason(), HasSubstr("too large")) << c.target;
    }
  }
}

TEST(HttpCurlTest, CompressedBodyIsDecodedOnlyWhenAccepted) {
  std::string gz = testing::gzip("hello, compressed world");
  FixtureServer server({{.target = "/z", .body = gz, .headers = {{"Content-Encoding", "gzip"}}}});
  auto http = client_for(server);
  EXPECT_EQ(http->get("https://tieba.baidu.com/z", {}).body, "hello, compressed world");
  EXPECT_THAT(*header(server.requests()[0], "Accept-Encoding"), HasSubstr("gzip"));
  // With the option off, CURLOPT_ACCEPT_ENCODING is never set, so libcurl neither asks for
  // compression nor undoes it. The gzip bytes arrive untouched although the reply is labelled as
  // gzip.
  EXPECT_EQ(http->get("https://tieba.baidu.com/z", {.accept_compressed = false}).body, gz);
  EXPECT_EQ(header(server.requests()[1], "Accept-Encoding"), std::nullopt);
}

TEST(HttpCurlTest, TimeOutsEndSlowTransfers) {
  FixtureServer server({
      {.target = "/slow", .body = "late", .delay_s = 30},
      {.target = "/stall", .body = "never sent", .stall = true},
  });
  auto http = client_for(server);
  // The answer is held for 30 s, so the 300 ms limit on the whole transfer has to end it.
  EXPECT_THROW(http->get("https://tieba.baidu.com/slow", {.total_timeout_ms = 300}), HttpError);
  // No total limit is set here; the transfer ends because less than one byte a second arrives for
  // one second.
  EXPECT_THROW(http->get("https://tieba.baidu.com/stall", {.stall_timeout_s = 1}), HttpError);
}

// A byte every 0.2 s is never a stall; the total time-out ends it.
TEST(HttpCurlTest, TotalTimeOutEndsATricklingPage) {
  FixtureServer server({{.target = "/trickle", .body = std::string(100, 't'), .trickle_s = 0.2}});
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(client_for(server)->get("https://tieba.baidu.com/trickle",
                                       {.stall_timeout_s = 1, .total_timeout_ms = 1500}),
               HttpError);
  // Left alone, the page would take about 100 × 0.2 = 20 s. The bound of 10 s lies well above the
  // 1.5 s limit, to allow for a slow machine, and well below the full length.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(HttpCurlTest, SendsOnlyTheGivenHeadersAndKeepsNoCookies) {
  // The cookie's Path=/ covers /next too, so a client that kept cookies would send it back there.
  FixtureServer server({
      {.target = "/set", .body = "a", .headers = {{"Set-Cookie", "BAIDUID=1; Path=/"}}},
      {.target = "/next", .body = "b"},
  });
  auto http = client_for(server);
  HttpOptions with_agent{.headers = {{"User-Agent", "Agent/1.0"}}};
  http->get("https://tieba.baidu.com/set", with_agent);
  http->get("https://tieba.baidu.com/next", with_agent);
  // The same client without headers: the agent of the two earlier requests must not stay behind,
  // and libcurl sends none of its own accord.
  http->get("https://tieba.baidu.com/next", {});
  std::vector<testing::SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(header(seen[0], "User-Agent"), "Agent/1.0");
  EXPECT_EQ(header(seen[1], "User-Agent"), "Agent/1.0");
  for (const auto& s : seen) EXPECT_EQ(header(s, "Cookie"), std::nullopt);
  EXPECT_EQ(header(seen[2], "User-Agent"), std::nullopt);
}

TEST(HttpCurlTest, FailureNamesTheAddressAndTheReason) {
  // The CONNECT_TO entry leads to a port where nothing is expected to listen, so the failure needs
  // no server.
  auto http = make_curl_http(
      {.ca_bundle = FixtureServer::ca_bundle(), .connect_to = {"tieba.baidu.com:443:127.0.0.1:1"}});
  try {
    http->get("https://tieba.baidu.com/f", {});
    ADD_FAILURE() << "a closed port answered";
  } catch (const HttpError& e) {
    EXPECT_FALSE(e.reason().empty());
    // The message names the address that was asked for, not the one that CONNECT_TO led to.
    EXPECT_THAT(std::string(e.what()), HasSubstr("https://tieba.baidu.com/f（" + e.reason()));
  }
}

// Real failures name their cause in words before libcurl's own reason.
TEST(HttpCurlTest, FailuresNameTheirCauseInWords) {
  // Both servers live through the whole loop, because the cases hold only connection entries that
  // point to them.
  FixtureServer good({{.target = "/stall", .body = "never sent", .stall = true},
                      {.target = "/big", .body = std::string(2000, 'b')}});
  FixtureServer untrusted({{.target = "/p", .body = "page"}}, Certificate::untrusted);
  const struct {
    const char* what;
    std::vector<std::string> connect_to;
    std::string target;
    HttpOptions options;
    std::string cause;
  } cases[] = {
      {"closed port", {"tieba.baidu.com:443:127.0.0.1:1"}, "/f", {}, "服务器拒绝连接，"},
      {"certificate", untrusted.connect_to(), "/p", {}, "服务器的证书无法验证，"},
      {"time-out", good.connect_to(), "/stall", {.total_timeout_ms = 300}, "等待服务器超时，"},
      {"too large", good.connect_to(), "/big", {.max_body = 1000}, "下载的内容太大，"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto http =
        make_curl_http({.ca_bundle = FixtureServer::ca_bundle(), .connect_to = c.connect_to});
    try {
      http->get("https://tieba.baidu.com" + c.target, c.options);
      ADD_FAILURE() << "no failure";
    } catch (const HttpError& e) {
      // Each expected cause ends with the comma that joins it to the technical words, so the
      // prefix check covers the joint as well.
      EXPECT_TRUE(e.reason().starts_with(c.cause)) << e.reason();
      EXPECT_GT(e.reason().size(), c.cause.size()) << "the technical reason is kept";
    }
  }
}

TEST(HttpCurlTest, InterruptEndsTheTransferWithInterrupted) {
  FixtureServer server({{.target = "/wait", .body = "x", .delay_s = 30}});
  auto http = client_for(server);
  // The interrupt is pending before the fetch begins. The transfer loop checks for one before its
  // first step, so the 30 s answer is never waited for.
  testing::simulate_interrupt();
  EXPECT_THROW(http->get("https://tieba.baidu.com/wait", {}), Interrupted);
  EXPECT_NO_THROW(throw_if_interrupted());  // taken by the transfer
}

// The wait for a server that holds its answer ends at the interrupt, not at
// libcurl's next progress call or time-out.
TEST(HttpCurlTest, InterruptDuringAHeldTransferEndsItAtOnce) {
  FixtureServer server({{.target = "/held", .body = "x", .delay_s = 30}});
  auto http = client_for(server);
  // This fetch gets a 404 but leaves an open connection in the pool. Without it, the interrupt 300
  // ms later could fall into connecting or the handshake instead of the wait for the answer.
  http->get("https://tieba.baidu.com/none", {});  // connected: the wait is the server's
  // Nothing may be pending here, or the fetch could throw before the thread has raised its
  // interrupt.
  forget_interrupts();
  std::chrono::steady_clock::time_point sent;
  std::thread interrupter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sent = std::chrono::steady_clock::now();
    note_interrupt();
  });
  EXPECT_THROW(http->get("https://tieba.baidu.com/held", {}), Interrupted);
  auto noticed = std::chrono::steady_clock::now();
  // The thread writes the sending time and this one reads it, so the join must come before the
  // comparison. The moment of return was taken earlier, so the join does not count in it.
  interrupter.join();
  // The poll sleeps for up to 1000 ms by itself; a return within 100 ms shows that the interrupt
  // woke it.
  EXPECT_LT(noticed - sent, std::chrono::milliseconds(100));
  forget_interrupts();
}

TEST(PageTextTest, ReadsTheCharsetOfTheReply) {
  // The header tries the parsing of the charset: a capital in the parameter's name, quotes around
  // an upper-case value and another parameter after it. The name is matched in lower case, the
  // value is cut at the semicolon, unquoted and lowered to gbk.
  FixtureServer server({
      {.target = "/gbk",
       .body = "\xcc\xf9\xb0\xc9",
       .headers = {{"Content-Type", "text/html; Charset=\"GBK\"; x=y"}}},
  });
  HttpReply reply = client_for(server)->get("https://tieba.baidu.com/gbk", {});
  EXPECT_EQ(reply.charset, "gbk");
  // The reply keeps the four bytes as received; the conversion to UTF-8 happens in page_text,
  // guided by the charset.
  EXPECT_EQ(page_text(reply), "贴吧");
}

}  // namespace
}  // namespace tieba
