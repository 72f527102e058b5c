/*
 * Builds list and thread addresses on the forum's base address. The forum name is percent-encoded
 * for the query, while a thread link is appended as it stands once it passes the checks.
 */
#include "walk/list_address.h"

#include "platform/utf8.h"
#include "walk/forum_site.h"

namespace tieba {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // Unsigned, so that bytes from 0x80 up give table indexes of 0 to 15: 0xE5 becomes %E5.
  for (unsigned char c : text) {
    if (is_unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string list_address(std::string_view kw, long long pn) {
  return std::string(tieba_base) + "/f?kw=" + percent_encode(kw) +
         "&ie=utf-8&pn=" + std::to_string(pn);
}

std::string thread_address(std::string_view link) {
  // The leading slash ends the host name, so the link can only add a path to it.
  if (link.empty() || link.front() != '/' || has_control_character(link)) return "";
  return std::string(tieba_base) + std::string(link);
}

}  // namespace tieba
