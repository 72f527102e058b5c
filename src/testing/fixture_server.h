// A local HTTP and HTTPS server for tests (a Python process), serving fixed
// routes on 127.0.0.1 and recording what it is sent.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tieba::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Route {
  std::string target{};  // path and query, matched exactly ("/f?kw=a&ie=utf-8&pn=0")
  int status = 200;
  std::string body{};
  HeaderList headers{};  // e.g. {"Content-Type", "text/html; charset=utf-8"}, {"Location", ...}
  double delay_s = 0;    // wait this long before answering
  bool stall = false;    // send the headers, then nothing for 20 s (or until the client
                         // gives up), then the body
  double trickle_s = 0;  // send the body a byte at a time, this long apart
};

struct SeenRequest {
  int connection = 0;    // the server's number for the connection, counting from 1
  std::string host;      // the Host header
  std::string target{};  // path and query
  HeaderList headers;    // as received
  bool tls = false;
  bool resumed = false;  // the TLS handshake resumed an earlier session
};

enum class Certificate { trusted, untrusted };

class FixtureServer {
 public:
  // Unknown targets get a 404 HTML page. The HTTPS certificate names
  // tieba.baidu.com, tiebapic.baidu.com, tieba-cai.invalid, weixin.qq.com,
  // localhost and 127.0.0.1; `untrusted` uses one from a CA nobody trusts.
  // Ports of 0 are picked by the system (fixed ones, such as 443 and 80, are
  // for a private network namespace).
  explicit FixtureServer(std::vector<Route> routes, Certificate cert = Certificate::trusted,
                         int https_port = 0, int http_port = 0);
  ~FixtureServer();
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;

  int https_port() const;
  int http_port() const;
  std::vector<SeenRequest> requests() const;  // in arrival order
  // CONNECT_TO entries that send the program's hosts (https on 443, http on
  // 80) to this server.
  std::vector<std::string> connect_to() const;

  static std::string ca_bundle();  // PEM of the trusted test CA

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tieba::testing
