/*
 * Turns outside text into something that can stand in HTML, in a link or in a relative address.
 * Escaping copies runs of plain ASCII whole and decides on the rest one character at a time, with
 * utf8_sequence_length telling valid sequences from broken bytes. The functions that return a
 * string wrap the appending ones, which add to what the caller has already built.
 */
#include "record/html.h"

#include <algorithm>

#include "platform/browser.h"
#include "platform/utf8.h"
#include "record/shown_text.h"

namespace tieba {

namespace {

constexpr char replacement[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// Needs i < text.size(). The lead byte only suggests a length; is_valid_utf8 has the last word, so
// a stray continuation byte is first taken for a pair and then refused.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (i + length > text.size() || !is_valid_utf8(text.substr(i, length))) return 0;
  return length;
}

std::string html_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  append_escaped(out, text);
  return out;
}

namespace {

// Plain text that stands for itself.
bool is_plain(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
}

}  // namespace

// `text` must not be a view into `out`, whose storage may move as it grows.
void append_escaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t plain = i;
    while (plain < text.size() && is_plain(text[plain])) ++plain;
    out.append(text.substr(i, plain - i));
    if ((i = plain) == text.size()) break;
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      const std::size_t length = utf8_sequence_length(text, i);
      // A broken sequence is left one byte at a time, so E6 89 gives two replacements; a valid C2
      // 9B is stepped over whole and gives one.
      const std::string_view character = text.substr(i, length == 0 ? 1 : length);
      // A C1 control is the only control beyond ASCII.
      const bool shown = length > 0 && !has_control_character(character);
      out += shown ? character : std::string_view(replacement);
      i += character.size();
      continue;
    }
    ++i;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
      case '\n':
      case '\r':
        out += c;
        break;
      default:  // the other controls
        out += replacement;
    }
  }
}

bool is_link_address(const std::string& text) {
  const std::size_t scheme = text.find("://") + 3;
  if (!is_web_address(text) || text.size() <= scheme || has_control_character(text)) return false;
  // Beyond ASCII, where the invisible characters are.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) return true;
  const std::optional<std::vector<char32_t>> characters = decode_utf8(text);
  return !characters || std::none_of(characters->begin(), characters->end(), is_invisible);
}

std::string address_segment(std::string_view name) {
  std::string out;
  append_address_segment(out, name);
  return out;
}

void append_address_segment(std::string& out, std::string_view name) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (const char c : name) {
    const bool alphanumeric =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (alphanumeric || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      // Works on bytes, not characters: 图 is E5 9B BE and becomes %E5%9B%BE. The cast keeps the
      // index within 0 to 15 where char is signed.
      out += '%';
      out += hex[static_cast<unsigned char>(c) >> 4];
      out += hex[static_cast<unsigned char>(c) & 15];
    }
  }
}

}  // namespace tieba
