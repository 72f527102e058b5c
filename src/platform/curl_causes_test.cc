/*
 * Checks the words chosen for libcurl results and socket codes by running one table of inputs
 * through curl_cause.
 */
#include "platform/curl_causes.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tieba {
namespace {

#ifdef _WIN32
// The socket numbers differ by platform, so each build takes one value from each of the lists that
// curl_cause searches.
constexpr long kRefused = 10061, kUnreachable = 10051, kTimedOut = 10060;
#else
constexpr long kRefused = ECONNREFUSED, kUnreachable = ENETUNREACH, kTimedOut = ETIMEDOUT;
#endif

// The rows for CURLE_COULDNT_CONNECT change only the system code, and 0 there must give the
// general words. The last row pairs a timeout with the code of a refusal: the timeout's words must
// win, since the system code counts only for a failure to connect.
TEST(CurlCause, NamesTheCommonCausesOfAFailedTransfer) {
  const struct {
    CURLcode code;
    long os_error;
    std::string_view cause;
  } cases[] = {
      {CURLE_COULDNT_RESOLVE_HOST, 0, "找不到服务器"},
      {CURLE_COULDNT_RESOLVE_PROXY, 0, "找不到服务器"},
      {CURLE_COULDNT_CONNECT, kRefused, "服务器拒绝连接"},
      {CURLE_COULDNT_CONNECT, kUnreachable, "没有网络连接"},
      {CURLE_COULDNT_CONNECT, kTimedOut, "等待服务器超时"},
      {CURLE_COULDNT_CONNECT, 0, "连不上服务器"},
      {CURLE_OPERATION_TIMEDOUT, 0, "等待服务器超时"},
      {CURLE_PEER_FAILED_VERIFICATION, 0, "服务器的证书无法验证"},
      {CURLE_SSL_CACERT_BADFILE, 0, "服务器的证书无法验证"},
      {CURLE_SSL_ISSUER_ERROR, 0, "服务器的证书无法验证"},
      {CURLE_SSL_CONNECT_ERROR, 0, "无法建立安全连接"},
      {CURLE_HTTP_RETURNED_ERROR, 0, "服务器答复出错"},
      {CURLE_RECV_ERROR, 0, "连接中断"},
      {CURLE_SEND_ERROR, 0, "连接中断"},
      {CURLE_GOT_NOTHING, 0, "连接中断"},
      {CURLE_PARTIAL_FILE, 0, "连接中断"},
      {CURLE_TOO_MANY_REDIRECTS, 0, "服务器转向的次数太多"},
      {CURLE_UNSUPPORTED_PROTOCOL, 0, "网址无法使用"},
      {CURLE_URL_MALFORMAT, 0, "网址无法使用"},
      {CURLE_BAD_CONTENT_ENCODING, 0, "服务器发来的压缩数据有误"},
      {CURLE_OUT_OF_MEMORY, 0, "内存不足"},
      // Nothing common to name: the client's own words stand alone.
      {CURLE_OK, 0, ""},
      {CURLE_WRITE_ERROR, 0, ""},
      {CURLE_ABORTED_BY_CALLBACK, 0, ""},
      {CURLE_OPERATION_TIMEDOUT, kRefused, "等待服务器超时"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so the message names the row's result and
  // system code.
  for (const auto& c : cases) {
    EXPECT_EQ(curl_cause(c.code, c.os_error), c.cause)
        << curl_easy_strerror(c.code) << ", system code " << c.os_error;
  }
}

}  // namespace
}  // namespace tieba
