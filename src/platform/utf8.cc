#include "platform/utf8.h"

namespace tieba {
namespace {

// Number of continuation bytes after a lead byte, or -1 for a byte that
// cannot lead.
int continuation_count(unsigned char lead) {
  if (lead < 0x80) return 0;
  if (lead < 0xC2) return -1;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead <= 0xF4) return 3;
  return -1;
}

// Decodes the code point at text[i], advancing i; -1 when invalid.
long next_code_point(std::string_view text, size_t& i) {
  static constexpr long kMin[] = {0, 0x80, 0x800, 0x10000};
  unsigned char lead = static_cast<unsigned char>(text[i]);
  int extra = continuation_count(lead);
  if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) return -1;
  long cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += extra + 1;
  return cp;
}

// The text with each byte that is not part of valid UTF-8 handed to
// `invalid` to write in its place.
template <typename Invalid>
std::string with_invalid_bytes(std::string_view text, const Invalid& invalid) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    if (next_code_point(text, i) >= 0) {
      out.append(text.substr(start, i - start));
    } else {
      invalid(out, static_cast<unsigned char>(text[i++]));
    }
  }
  return out;
}

}  // namespace

std::optional<std::vector<char32_t>> decode_utf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    long cp = next_code_point(text, i);
    if (cp < 0) return std::nullopt;
    out.push_back(static_cast<char32_t>(cp));
  }
  return out;
}

bool is_valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;  // the common case, without a call
    } else if (next_code_point(text, i) < 0) {
      return false;
    }
  }
  return true;
}

std::string percent_encode_non_utf8(std::string_view text) {
  return with_invalid_bytes(text, [](std::string& out, unsigned char byte) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[byte >> 4];
    out += hex[byte & 0xF];
  });
}

std::string replace_invalid_utf8(std::string_view text) {
  return with_invalid_bytes(text, [](std::string& out, unsigned char) { out += "\xEF\xBF\xBD"; });
}

bool has_control_character(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    long cp = next_code_point(text, i);
    if (cp < 0) cp = static_cast<unsigned char>(text[i++]);
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
  }
  return false;
}

}  // namespace tieba
