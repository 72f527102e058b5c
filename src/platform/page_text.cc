// Page text: the body converted to UTF-8 with iconv from the charset the
// reply declares.
#include <iconv.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/http.h"

namespace tieba {
namespace {

struct IconvDeleter {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvDeleter>;

bool is_utf8_or_ascii(std::string_view charset) {
  return charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii" ||
         charset == "ascii";
}

// Only plain names reach iconv: glibc reads suffixes such as "//TRANSLIT" and
// paths out of the name, and a page must not choose those.
bool plain_name(std::string_view charset) {
  for (char c : charset) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.' || c == ':';
    if (!ok) return false;
  }
  return true;
}

// Pages that say gb2312 are written in its superset GBK, as browsers assume.
std::string iconv_name(std::string_view charset) {
  if (charset == "gb2312" || charset == "x-gbk") return "GBK";
  return std::string(charset);
}

Converter open_converter(std::string_view charset) {
  if (!plain_name(charset)) return nullptr;
  iconv_t cd = iconv_open("UTF-8", iconv_name(charset).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return Converter(cd);
}

// Converts all of `in`; a byte that does not convert is copied as it is and
// the conversion goes on after it.
std::string convert(iconv_t cd, std::string_view in) {
  std::string out(in.size() * 2 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  std::size_t used = 0;
  while (src_left > 0) {
    char* dst = out.data() + used;
    std::size_t dst_left = out.size() - used;
    std::size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    used = out.size() - dst_left;
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {  // EILSEQ, or EINVAL for a sequence cut off at the end
      if (out.size() - used < 1) out.resize(out.size() * 2);
      out[used++] = *src++;
      --src_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  out.resize(used);
  return out;
}

}  // namespace

std::string page_text(const HttpReply& reply) {
  if (is_utf8_or_ascii(reply.charset)) return reply.body;
  Converter cd = open_converter(reply.charset);
  if (!cd) return reply.body;
  return convert(static_cast<iconv_t>(cd.get()), reply.body);
}

}  // namespace tieba
