// Page text: the body converted to UTF-8 from the charset the reply declares.
#include <memory>
#include <string_view>

#include "platform/charset_decoder.h"
#include "platform/http.h"

namespace tieba {
namespace {

bool is_utf8_or_ascii(std::string_view charset) {
  return charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii" ||
         charset == "ascii";
}

// Only plain names reach the system: glibc reads suffixes such as
// "//TRANSLIT" and paths out of the name, and a page must not choose those.
bool plain_name(std::string_view charset) {
  for (char c : charset) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.' || c == ':';
    if (!ok) return false;
  }
  return true;
}

// Pages that say gb2312 are written in its superset GBK, as browsers assume.
std::string system_name(std::string_view charset) {
  if (charset == "gb2312" || charset == "x-gbk") return "GBK";
  return std::string(charset);
}

// Converts all of `in`; a byte that does not convert is copied as it is and
// the conversion goes on after it.
std::string convert(CharsetDecoder& decoder, std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 2);
  for (;;) {
    in.remove_prefix(decoder.convert_prefix(in, out));
    if (in.empty()) return out;
    out += in.front();
    in.remove_prefix(1);
    decoder.reset();
  }
}

}  // namespace

std::string page_text(const HttpReply& reply) {
  if (is_utf8_or_ascii(reply.charset) || !plain_name(reply.charset)) return reply.body;
  std::unique_ptr<CharsetDecoder> decoder = CharsetDecoder::open(system_name(reply.charset));
  if (!decoder) return reply.body;
  return convert(*decoder, reply.body);
}

}  // namespace tieba
