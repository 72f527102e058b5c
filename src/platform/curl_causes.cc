/*
 * Turns a libcurl result into a short phrase for the user. A failure to connect is told apart by
 * its socket code, and other results are looked up in a table. What neither names gives an empty
 * view. The phrases are string literals, so a returned view stays valid for the whole run.
 */
#include "platform/curl_causes.h"

#include <array>
#include <cerrno>
#include <initializer_list>

namespace tieba {
namespace {

// The socket codes of a refused connection and of a network not reached:
// errno on POSIX, the WSA codes on Windows.
#ifdef _WIN32
constexpr long kRefused[] = {10061};                    // WSAECONNREFUSED
constexpr long kTimedOut[] = {10060};                   // WSAETIMEDOUT
constexpr long kUnreachable[] = {10050, 10051, 10065};  // WSAENETDOWN, -NETUNREACH, -HOSTUNREACH
#else
constexpr long kRefused[] = {ECONNREFUSED};
constexpr long kTimedOut[] = {ETIMEDOUT};
constexpr long kUnreachable[] = {ENETDOWN, ENETUNREACH, EHOSTUNREACH};
#endif

constexpr std::string_view kTimeOut = "等待服务器超时";

// N is deduced, so lists of one code and of three go through the same search.
template <std::size_t N>
bool among(long value, const long (&values)[N]) {
  for (long v : values) {
    if (v == value) return true;
  }
  return false;
}

// A code in none of the lists, 0 included, falls through to the general words; 10051 on Windows is
// found in kUnreachable.
std::string_view connect_cause(long os_error) {
  if (among(os_error, kRefused)) return "服务器拒绝连接";
  if (among(os_error, kUnreachable)) return "没有网络连接";
  if (among(os_error, kTimedOut)) return kTimeOut;
  return "连不上服务器";
}

struct Cause {
  std::initializer_list<CURLcode> codes;
  std::string_view words;
};

// CURLE_COULDNT_CONNECT has no row because curl_cause answers it before the search. The array's
// size is written out, so a new row needs a larger count to compile.
const std::array<Cause, 10> kCauses{{
    {{CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_RESOLVE_PROXY}, "找不到服务器"},
    {{CURLE_OPERATION_TIMEDOUT}, kTimeOut},
    {{CURLE_PEER_FAILED_VERIFICATION, CURLE_SSL_CACERT_BADFILE, CURLE_SSL_ISSUER_ERROR,
      CURLE_SSL_INVALIDCERTSTATUS, CURLE_SSL_PINNEDPUBKEYNOTMATCH},
     "服务器的证书无法验证"},
    {{CURLE_SSL_CONNECT_ERROR}, "无法建立安全连接"},
    {{CURLE_HTTP_RETURNED_ERROR}, "服务器答复出错"},
    {{CURLE_RECV_ERROR, CURLE_SEND_ERROR, CURLE_GOT_NOTHING, CURLE_PARTIAL_FILE, CURLE_HTTP2,
      CURLE_HTTP2_STREAM},
     "连接中断"},
    {{CURLE_TOO_MANY_REDIRECTS}, "服务器转向的次数太多"},
    {{CURLE_UNSUPPORTED_PROTOCOL, CURLE_URL_MALFORMAT}, "网址无法使用"},
    {{CURLE_BAD_CONTENT_ENCODING}, "服务器发来的压缩数据有误"},
    {{CURLE_OUT_OF_MEMORY}, "内存不足"},
}};

}  // namespace

std::string_view curl_cause(CURLcode code, long os_error) {
  if (code == CURLE_COULDNT_CONNECT) return connect_cause(os_error);
  for (const Cause& cause : kCauses) {
    for (CURLcode c : cause.codes) {
      if (c == code) return cause.words;
    }
  }
  return {};
}

}  // namespace tieba
