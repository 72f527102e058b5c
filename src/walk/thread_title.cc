/*
 * Turns the link in a title block into one line of plain text. thread_title cuts out the link's
 * content, drops tags and reads references, replaces invalid UTF-8, folds blanks and control
 * characters, and limits the length in bytes. The order matters: a reference can stand for a
 * control character, so folding comes after reading, and cut finds character starts by their byte
 * pattern, so it needs valid UTF-8.
 */
#include "walk/thread_title.h"

#include <cstdint>
#include <optional>

#include "platform/utf8.h"

namespace tieba {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// The link's content: from the end of the tag that holds `href="` to the
// next `</a>` (or the block's end).
std::optional<std::string_view> link_text(std::string_view block) {
  std::size_t at = block.find(R"(href=")");
  if (at == npos) return std::nullopt;
  // The literal is six characters long, so this finds the quote that closes the address. Only then
  // is the end of the tag sought, and a > inside the address can't be mistaken for it.
  at = block.find('"', at + 6);
  if (at == npos) return std::nullopt;
  at = block.find('>', at + 1);
  if (at == npos) return std::nullopt;
  const std::size_t end = block.find("</a>", at + 1);
  return block.substr(at + 1, end == npos ? npos : end - at - 1);
}

// Expects a code point that UTF-8 can hold, which both sources in reference() provide. U+2002
// takes the three-byte branch and becomes E2 80 82.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::optional<std::uint32_t> numeric_reference(std::string_view digits) {
  const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
  if (hex) digits.remove_prefix(1);
  // Seven digits are enough for the highest code point, 1114111 in decimal, and even seven hex
  // digits fill just 28 bits, so cp can't overflow.
  if (digits.empty() || digits.size() > 7) return std::nullopt;
  std::uint32_t cp = 0;
  for (const char c : digits) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (hex && c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (value < 0) return std::nullopt;
    cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
  }
  // Surrogates and values above 0x10FFFF have no UTF-8 form, and zero is refused as well.
  // plain_text then leaves the reference as written.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

// The character that the reference `name` (between `&` and `;`) stands for.
std::optional<std::uint32_t> reference(std::string_view name) {
  if (name.starts_with('#')) return numeric_reference(name.substr(1));
  static constexpr struct {
    std::string_view name;
    std::uint32_t cp;
  } named[] = {{"amp", '&'},   {"lt", '<'},    {"gt", '>'},      {"quot", '"'},
               {"apos", '\''}, {"nbsp", 0xA0}, {"ensp", 0x2002}, {"emsp", 0x2003}};
  for (const auto& entry : named) {
    if (entry.name == name) return entry.cp;
  }
  return std::nullopt;
}

// The text without its tags, with its references read.
std::string plain_text(std::string_view html) {
  std::string out;
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const std::size_t end = html.find('>', i);
      if (end == npos) break;
      // Keeps words on either side of a tag apart; collapsed() later folds any surplus blanks.
      out += ' ';
      i = end + 1;
      continue;
    }
    if (html[i] == '&') {
      const std::size_t end = html.find(';', i);
      // The distance includes the ampersand, which leaves nine characters for the name: just
      // enough for #x and seven digits. A semicolon further off belongs to other text.
      if (end != npos && end - i <= 10) {
        if (const std::optional<std::uint32_t> cp = reference(html.substr(i + 1, end - i - 1))) {
          append_utf8(out, *cp);
          i = end + 1;
          continue;
        }
      }
    }
    out += html[i++];
  }
  return out;
}

// Sets `length` to the bytes to step over. It is 2 only for a match that starts with 0xC2; other
// characters are passed one byte at a time, which works because their continuation bytes match
// none of these tests.
bool is_blank_or_control(std::string_view text, std::size_t at, std::size_t& length) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  length = 1;
  if (c <= 0x20 || c == 0x7F) return true;
  if (c == 0xC2 && at + 1 < text.size()) {  // U+0080 to U+00A0: C1 controls and no-break space
    const unsigned char next = static_cast<unsigned char>(text[at + 1]);
    length = 2;
    if (next >= 0x80 && next <= 0xA0) return true;
  }
  length = 1;
  return false;
}

// One blank for each run of white space or control characters, none at
// the ends.
std::string collapsed(std::string_view text) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    if (is_blank_or_control(text, i, length)) {
      // Only remembers the blank. It is written before the next visible byte, so a run at the end
      // leaves nothing, and one at the start is ignored while `out` is empty.
      blank = !out.empty();
    } else {
      if (blank) out += ' ';
      blank = false;
      out += text[i];
    }
    i += length;
  }
  return out;
}

// The text cut to `limit` bytes at the start of a character.
std::string cut(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte to go; while it continues a character, the cut moves back. With
  // two three-byte characters and a limit of 4, it moves to 3 and keeps the first one whole.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

std::string thread_title(std::string_view block) {
  const std::optional<std::string_view> text = link_text(block);
  if (!text) return "";
  return cut(collapsed(replace_invalid_utf8(plain_text(*text))), max_title_bytes);
}

}  // namespace tieba
