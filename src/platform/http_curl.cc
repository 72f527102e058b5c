// The HTTP client on libcurl. One multi handle for the run keeps the
// connections and the CA store; a share handle keeps DNS results and TLS
// sessions. Each request gets a fresh easy handle, so no option, header or
// cookie carries over, and waits in curl_multi_poll, which an interrupt
// wakes: on POSIX through the interrupt pipe polled with the transfer's
// sockets, on Windows through curl_multi_wakeup from the handler's thread.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <stdexcept>

#include "platform/curl_causes.h"
#include "platform/http.h"
#include "platform/interrupt.h"
#ifdef _WIN32
#include "platform/interrupt_win32.h"
#else
#include "platform/interrupt_posix.h"
#endif

namespace tieba {
namespace {

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ShareDeleter {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using Share = std::unique_ptr<CURLSH, ShareDeleter>;

// The program's transfers all run on its main thread: the share handle
// needs no locks.
constexpr curl_lock_data kShared[] = {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION};
constexpr long kMaxPooledConnections = 8;
constexpr int kPollMs = 1000;                   // libcurl's own timers wake it sooner when due
constexpr long kCaCacheSeconds = 24 * 60 * 60;  // the CA store, kept by the multi handle

void global_init() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK) {
    throw Failure(std::string("无法启动 libcurl（") + curl_easy_strerror(code) + "）");
  }
}

Multi make_multi() {
  Multi multi(curl_multi_init());
  if (!multi) throw Failure("无法启动 libcurl（curl_multi_init）");
  curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, kMaxPooledConnections);
  return multi;
}

Share make_share() {
  Share share(curl_share_init());
  if (!share) throw Failure("无法启动 libcurl（curl_share_init）");
  for (curl_lock_data data : kShared) {
    if (curl_share_setopt(share.get(), CURLSHOPT_SHARE, data) != CURLSHE_OK) {
      throw Failure("无法启动 libcurl（curl_share_setopt）");
    }
  }
  return share;
}

#ifdef _WIN32
// The handler's thread wakes the poll of the transfer under way.
class Wakeup {
 public:
  explicit Wakeup(CURLM* multi)
      : hook_([](void* multi) { curl_multi_wakeup(static_cast<CURLM*>(multi)); }, multi) {}
  CURLMcode poll(CURLM* multi) { return curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr); }

 private:
  InterruptHook hook_;
};
#else
// The interrupt pipe is polled with the transfer's sockets.
class Wakeup {
 public:
  explicit Wakeup(CURLM*) {}
  CURLMcode poll(CURLM* multi) {
    curl_waitfd pipe = {interrupt_fd(), CURL_WAIT_POLLIN, 0};
    CURLMcode code = curl_multi_poll(multi, &pipe, 1, kPollMs, nullptr);
    if (pipe.revents) drain_interrupt_fd();
    return code;
  }
};
#endif

void append(List& list, const std::string& item) {
  curl_slist* grown = curl_slist_append(list.get(), item.c_str());
  if (!grown) throw std::bad_alloc();
  list.release();
  list.reset(grown);
}

// libcurl sends "Name;" as a header with an empty value; "Name:" would drop it.
std::string header_line(const std::pair<std::string, std::string>& header) {
  return header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
}

// What one transfer collects; the callbacks reach it through their user pointer.
struct Transfer {
  CURL* easy;
  std::size_t max_body;
  std::string body{};
  bool too_large = false;
  std::exception_ptr thrown{};  // never let an exception cross libcurl's C frames
};

// At the end of a reply's headers its length is known: room for the body is
// made at once, up to kMaxReserve; a longer body grows as it comes, so a
// stated length costs nothing before the bytes arrive (libcurl passes on no
// body of a reply whose redirect it follows).
constexpr std::size_t kMaxReserve = std::size_t{1} << 20;

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line == "\r\n" || line == "\n") {
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0)
      t.body.reserve(std::min({static_cast<std::size_t>(length), t.max_body, kMaxReserve}));
  }
  return size * count;
}

bool interrupted(Transfer& t) {
  try {
    throw_if_interrupted();
    return false;
  } catch (...) {
    t.thrown = std::current_exception();
    return true;
  }
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::size_t n = size * count;
  if (interrupted(t)) return 0;
  if (n > t.max_body - t.body.size()) {
    t.too_large = true;
    return 0;
  }
  t.body.append(data, n);
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return interrupted(*static_cast<Transfer*>(user)) ? 1 : 0;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The charset parameter of a Content-Type, lower case and unquoted.
std::string charset_of(const char* content_type) {
  if (!content_type) return "";
  std::string_view rest(content_type);
  for (std::size_t semi; (semi = rest.find(';')) != std::string_view::npos;) {
    rest.remove_prefix(semi + 1);
    std::string_view param = trim(rest.substr(0, rest.find(';')));
    std::size_t eq = param.find('=');
    if (eq == std::string_view::npos || lower(std::string(trim(param.substr(0, eq)))) != "charset")
      continue;
    std::string_view value = trim(param.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return lower(std::string(trim(value)));
  }
  return "";
}

// The pool that every request of a run shares.
struct Pool {
  Pool() : multi((global_init(), make_multi())), share(make_share()), wakeup(multi.get()) {}
  Multi multi;
  Share share;
  Wakeup wakeup;
};

class CurlHttp : public Http {
 public:
  explicit CurlHttp(CurlSettings settings) : settings_(std::move(settings)) {}
  HttpReply get(const std::string& url, const HttpOptions& options) override;

 private:
  CurlSettings settings_;
  Pool pool_;
};

// An easy handle on the pool's multi handle while the transfer runs.
class Attached {
 public:
  Attached(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) throw std::bad_alloc();
  }
  ~Attached() { curl_multi_remove_handle(multi_, easy_); }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;

 private:
  CURLM* multi_;
  CURL* easy_;
};

class Request {
 public:
  Request(const std::string& url, const HttpOptions& options, const CurlSettings& settings,
          CURLSH* share);
  HttpReply perform(Pool& pool);

 private:
  template <typename T>
  void set(CURLoption option, T value) {
    CURLcode code = curl_easy_setopt(easy_.get(), option, value);
    if (code != CURLE_OK) throw HttpError(url_, curl_easy_strerror(code));
  }
  void set_limits(const HttpOptions& options);
  void set_callbacks();
  void set_lists(const HttpOptions& options, const CurlSettings& settings);
  std::string reason(CURLcode code) const;
  CURLcode run(Pool& pool);

  std::string url_;
  Easy easy_;
  List headers_, connect_to_;
  Transfer transfer_;
  char error_[CURL_ERROR_SIZE] = {};
};

Request::Request(const std::string& url, const HttpOptions& options, const CurlSettings& settings,
                 CURLSH* share)
    : url_(url), easy_(curl_easy_init()), transfer_{easy_.get(), options.max_body} {
  if (!easy_) throw HttpError(url, "cannot start a transfer");
  set(CURLOPT_ERRORBUFFER, error_);
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_SHARE, share);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, 10L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, options.https_redirects_only ? "https" : "http,https");
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_CA_CACHE_TIMEOUT, kCaCacheSeconds);
  if (!settings.ca_bundle.empty()) set(CURLOPT_CAINFO, settings.ca_bundle.c_str());
  if (options.accept_compressed) set(CURLOPT_ACCEPT_ENCODING, "");
  set_limits(options);
  set_callbacks();
  set_lists(options, settings);
}

void Request::set_limits(const HttpOptions& options) {
  set(CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
  if (options.stall_timeout_s > 0) {
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, options.stall_timeout_s);
  }
  if (options.total_timeout_ms > 0) set(CURLOPT_TIMEOUT_MS, options.total_timeout_ms);
}

void Request::set_callbacks() {
  set(CURLOPT_HEADERFUNCTION, on_header);
  set(CURLOPT_HEADERDATA, &transfer_);
  set(CURLOPT_WRITEFUNCTION, on_body);
  set(CURLOPT_WRITEDATA, &transfer_);
  set(CURLOPT_XFERINFOFUNCTION, on_progress);
  set(CURLOPT_XFERINFODATA, &transfer_);
  set(CURLOPT_NOPROGRESS, 0L);
}

void Request::set_lists(const HttpOptions& options, const CurlSettings& settings) {
  for (const auto& header : options.headers) append(headers_, header_line(header));
  for (const std::string& entry : settings.connect_to) append(connect_to_, entry);
  if (headers_) set(CURLOPT_HTTPHEADER, headers_.get());
  if (connect_to_) set(CURLOPT_CONNECT_TO, connect_to_.get());
}

// The cause in words, then libcurl's own: its error buffer, or the code's text.
std::string Request::reason(CURLcode code) const {
  if (transfer_.too_large) {
    return with_cause("下载的内容太大",
                      "body too large: more than " + std::to_string(transfer_.max_body) + " bytes");
  }
  long os_error = 0;
  curl_easy_getinfo(easy_.get(), CURLINFO_OS_ERRNO, &os_error);
  return with_cause(curl_cause(code, os_error),
                    error_[0] ? std::string(error_) : std::string(curl_easy_strerror(code)));
}

// Drives the transfer until it ends; an interrupt wakes the poll.
CURLcode Request::run(Pool& pool) {
  Attached attached(pool.multi.get(), easy_.get());
  for (;;) {
    throw_if_interrupted();
    int running = 0;
    CURLMcode code = curl_multi_perform(pool.multi.get(), &running);
    if (code != CURLM_OK) throw HttpError(url_, curl_multi_strerror(code));
    if (transfer_.thrown) std::rethrow_exception(transfer_.thrown);
    for (int left = 0; CURLMsg* message = curl_multi_info_read(pool.multi.get(), &left);) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy_.get()) {
        return message->data.result;
      }
    }
    code = pool.wakeup.poll(pool.multi.get());
    if (code != CURLM_OK) throw HttpError(url_, curl_multi_strerror(code));
  }
}

HttpReply Request::perform(Pool& pool) {
  CURLcode code = run(pool);
  if (transfer_.thrown) std::rethrow_exception(transfer_.thrown);
  if (code != CURLE_OK) throw HttpError(url_, reason(code));
  HttpReply reply;
  curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &reply.status);
  char* content_type = nullptr;
  curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_TYPE, &content_type);
  reply.charset = charset_of(content_type);
  reply.body = std::move(transfer_.body);
  return reply;
}

HttpReply CurlHttp::get(const std::string& url, const HttpOptions& options) {
  return Request(url, options, settings_, pool_.share.get()).perform(pool_);
}

}  // namespace

std::unique_ptr<Http> make_curl_http(const CurlSettings& settings) {
  return std::make_unique<CurlHttp>(settings);
}

}  // namespace tieba
