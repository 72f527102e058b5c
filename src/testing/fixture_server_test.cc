/*
 * Checks the fixture server over raw sockets, comparing exact bytes of its answers and then what
 * it recorded. Each test starts its own server, so ports, request lists and connection numbers
 * start afresh. get() builds a single request on top of round_trip(), which the keep-alive test
 * calls directly to send two. The encrypted port is not contacted here; only its number is
 * checked.
 */
#include "testing/fixture_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fixture_wire.h"

namespace tieba::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::StartsWith;

// One raw HTTP/1.1 exchange on the plain port, so that the server is checked
// without the client under test; the server closes after its answer.
std::string round_trip(int port, const std::string& request) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  std::string reply;
  char buf[4096];
  // Reads until the server closes the connection, so the last request must carry "Connection:
  // close"; without it this loop could wait on an idle connection.
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) reply.append(buf, n);
  close(fd);
  return reply;
}

// `extra` holds whole header lines, each with its own line end. They go between Host and
// Connection, the order in which the recorded headers are checked.
std::string get(int port, const std::string& target, const std::string& extra = "") {
  return round_trip(port, "GET " + target + " HTTP/1.1\r\nHost: a.test\r\n" + extra +
                              "Connection: close\r\n\r\n");
}

TEST(FixtureServerTest, ServesRoutesAndRecordsRequests) {
  // The explicit length keeps the leading zero byte, at which a plain literal would end. The line
  // break inside the body shows that it is sent by length and not by line.
  std::string bytes("\x00\xff\r\nbody", 8);
  FixtureServer server({Route{.target = "/f?kw=a&pn=0",
                              .status = 201,
                              .body = bytes,
                              .headers = {{"Content-Type", "text/plain; charset=gbk"}}}});
  // The header value is raw UTF-8 and must come back from the log as the same three bytes.
  std::string reply = get(server.http_port(), "/f?kw=a&pn=0", "X-Seen: \xe4\xb8\xad\r\n");
  EXPECT_THAT(reply, StartsWith("HTTP/1.1 201 "));
  EXPECT_THAT(reply, HasSubstr("\r\nContent-Type: text/plain; charset=gbk\r\n"));
  EXPECT_THAT(reply, HasSubstr("\r\nContent-Length: 8\r\n"));
  EXPECT_EQ(reply.substr(reply.size() - 8), bytes);

  std::vector<SeenRequest> seen = server.requests();
  // ASSERT rather than EXPECT, because the lines below index the list.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].host, "a.test");
  EXPECT_EQ(seen[0].target, "/f?kw=a&pn=0");
  EXPECT_FALSE(seen[0].tls);
  EXPECT_THAT(seen[0].headers, ElementsAre(Pair("Host", "a.test"), Pair("X-Seen", "\xe4\xb8\xad"),
                                           Pair("Connection", "close")));
}

TEST(FixtureServerTest, UnknownTargetGetsNotFoundPage) {
  FixtureServer server({Route{.target = "/known", .body = "x"}});
  // Differs from the route only by a bare question mark, so a server that dropped an empty query
  // would wrongly find it.
  std::string reply = get(server.http_port(), "/known?");
  EXPECT_THAT(reply, StartsWith("HTTP/1.1 404 "));
  EXPECT_THAT(reply, HasSubstr("text/html"));
  EXPECT_THAT(reply, HasSubstr("404 Not Found</h1>"));
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(FixtureServerTest, ChunkedWhenTheRouteAsksForIt) {
  FixtureServer server({Route{.target = "/c",
                              .body = std::string(40000, 'z'),
                              .headers = {{"Transfer-Encoding", "chunked"}}}});
  std::string reply = get(server.http_port(), "/c");
  EXPECT_THAT(reply, ::testing::Not(HasSubstr("Content-Length")));
  // Chunk sizes are hexadecimal: 4000 is 16384 bytes, so the body of 40000 does not fit in one
  // chunk. The line after this one looks for the zero-length chunk that ends the body.
  EXPECT_THAT(reply, HasSubstr("\r\n\r\n4000\r\nzzz"));
  EXPECT_THAT(reply, HasSubstr("\r\n0\r\n\r\n"));
}

TEST(FixtureServerTest, KeepsAConnectionAliveAndNumbersConnections) {
  FixtureServer server(
      {Route{.target = "/a", .body = "first"}, Route{.target = "/b", .body = "second"}});
  // Both requests go out in one write. The first does not ask to close, so the second is answered
  // on the same connection, and "first" directly followed by the next status line shows that no
  // stray bytes lie between them. The later get() opens a new connection, which is number 2.
  std::string reply = round_trip(server.http_port(),
                                 "GET /a HTTP/1.1\r\nHost: a.test\r\n\r\n"
                                 "GET /b HTTP/1.1\r\nHost: a.test\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(reply, HasSubstr("\r\n\r\nfirstHTTP/1.1 200 "));
  EXPECT_THAT(reply, ::testing::EndsWith("\r\n\r\nsecond"));
  get(server.http_port(), "/a");
  std::vector<SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].connection, 1);
  EXPECT_EQ(seen[1].connection, 1);
  EXPECT_EQ(seen[2].connection, 2);
}

TEST(FixtureServerTest, TricklesTheBodyWhenTheRouteAsksForIt) {
  FixtureServer server({Route{.target = "/t", .body = "slow", .trickle_s = 0.01},
                        Route{.target = "/tc",
                              .body = "slow",
                              .headers = {{"Transfer-Encoding", "chunked"}},
                              .trickle_s = 0.01}});
  // Only the bytes are checked, not the time taken: with a Content-Length, trickling leaves the
  // answer's form unchanged.
  EXPECT_THAT(get(server.http_port(), "/t"), ::testing::EndsWith("Content-Length: 4\r\n\r\nslow"));
  // In a chunked answer each trickled byte becomes a chunk of its own, so four letters give four
  // chunks of size 1 and then the closing one.
  EXPECT_THAT(get(server.http_port(), "/tc"),
              ::testing::EndsWith("\r\n\r\n1\r\ns\r\n1\r\nl\r\n1\r\no\r\n1\r\nw\r\n0\r\n\r\n"));
}

TEST(FixtureServerTest, WireFormatKeepsAnyBytes) {
  // The lengths 0, 1, 2 and 5 cover no padding, two padding signs and one. The last sample adds a
  // zero byte, bytes above 127, a quote and a backslash.
  for (std::string bytes :
       {std::string(), std::string("a"), std::string("ab"), std::string("\x00\x80\xff\"\\", 5)}) {
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
  }
  // Known encodings catch a mistake that encoder and decoder share, which a round trip would not
  // show. Six bytes fill two groups of four characters; two bytes need one padding sign.
  EXPECT_EQ(base64_encode("foobar"), "Zm9vYmFy");
  EXPECT_EQ(base64_encode("fo"), "Zm8=");
}

TEST(FixtureServerTest, ConnectToCoversEveryHostOnBothPorts) {
  FixtureServer server({});
  std::vector<std::string> entries = server.connect_to();
  std::string https = ":443:127.0.0.1:" + std::to_string(server.https_port());
  std::string http = ":80:127.0.0.1:" + std::to_string(server.http_port());
  // This list repeats the hosts in the server's code, so a host added there has to be added here
  // to be checked.
  for (std::string host :
       {"tieba.baidu.com", "tiebapic.baidu.com", "tieba-cai.invalid", "weixin.qq.com"}) {
    EXPECT_THAT(entries, ::testing::Contains(host + https));
    EXPECT_THAT(entries, ::testing::Contains(host + http));
  }
  EXPECT_NE(server.https_port(), server.http_port());
}

}  // namespace
}  // namespace tieba::testing
