// The HTTP and HTTPS client the program is handed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"

namespace tieba {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpOptions {
  Headers headers{};  // sent in addition to the client's defaults
  long connect_timeout_ms = 30000;
  long stall_timeout_s = 60;                     // ends a transfer that receives nothing this long
  long total_timeout_ms = 0;                     // bounds the whole transfer; 0 for none
  std::size_t max_body = std::size_t{64} << 20;  // a longer (decoded) body fails
  bool accept_compressed = true;
  bool https_redirects_only = false;  // a redirect to http fails, before any request goes there
};

struct HttpReply {
  long status = 0;
  std::string body{};     // bytes as received, content-decoded
  std::string charset{};  // as the Content-Type declares it, lower case; may be empty
};

// A fetch that failed: no connection, failed lookup, bad certificate,
// time-out, body too large. reason() is the client's own words.
class HttpError : public Failure {
 public:
  HttpError(const std::string& url, const std::string& reason)
      : Failure(url + "（" + reason + "）"), reason_(reason) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// One client serves a whole run: its requests share a pool of connections,
// DNS results and TLS sessions, and the CA store is loaded once. Nothing a
// server could take for a session carries over: no cookies, no headers;
// each request has its own limits and redirect rules.
class Http {
 public:
  virtual ~Http() = default;
  // GET one address, following http(s) redirects (at most 10). Throws
  // HttpError, or Interrupted on a console interrupt, which ends the wait
  // for the server at once.
  virtual HttpReply get(const std::string& url, const HttpOptions& options) = 0;
};

struct CurlSettings {
  std::string ca_bundle{};                // empty: the system's trusted roots
  std::vector<std::string> connect_to{};  // libcurl CONNECT_TO entries, for tests
};

// Throws Failure when libcurl cannot be started.
std::unique_ptr<Http> make_curl_http(const CurlSettings& settings = {});

// The body as UTF-8 text, converted from the declared character set when it
// names another one; bytes that do not convert are kept as they are.
std::string page_text(const HttpReply& reply);

}  // namespace tieba
