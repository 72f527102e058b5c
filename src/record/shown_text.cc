#include "record/shown_text.h"

#include <algorithm>
#include <cstdio>

#include "record/html.h"

namespace tieba {

bool is_invisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x34F ||
         (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F || c == 0x8E2 ||
         c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
         c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF9 && c <= 0xFFFB) ||
         (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

namespace {

// One character of a text, or one byte that is not UTF-8.
struct Unit {
  std::string_view bytes;
  char32_t c = 0;
  bool utf8 = false;
};

Unit unit_at(std::string_view text, std::size_t i) {
  const std::size_t length = utf8_sequence_length(text, i);
  if (length == 0) return {text.substr(i, 1), static_cast<unsigned char>(text[i]), false};
  const auto lead = static_cast<unsigned char>(text[i]);
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k)
    c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return {text.substr(i, length), c, true};
}

// Emoji and the symbols that take an emoji's joiners and selectors.
bool is_pictograph(char32_t c) {
  return c == 0xA9 || c == 0xAE || (c >= 0x2190 && c <= 0x2BFF) || (c >= 0x1F000 && c <= 0x1FAFF);
}

bool is_tag(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }

// What plain text shows as what it is: a tab and the line ends.
bool is_layout(char32_t c) { return c == '\t' || c == '\r' || c == '\n'; }

// Whether the invisible `c` is part of the character drawn before it:
// a joiner between two emoji, a selector after a character that has
// variants (or in a keycap), a tag of a flag. `before` is the character
// shown as it is just before, 0 for none.
bool joins(char32_t before, char32_t c, char32_t after) {
  if (before == 0) return false;
  if (c == 0x200D) return (is_pictograph(before) || before == 0xFE0F) && is_pictograph(after);
  const bool selector = (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
  if (selector) return before >= 0x80 || after == 0x20E3;
  if (is_tag(c)) return before == 0x1F3F4 || is_tag(before);
  return false;
}

// How a Shower writes: HTML text with its escapes marked up, HTML text
// with the escapes alone, or plain text.
enum class Form { markup, html, plain };

class Shower {
 public:
  Shower(std::string& out, Form form) : out_(out), form_(form) {}

  // `text` with no separator that breaks it.
  void part(std::string_view text) {
    char32_t before = 0;
    std::size_t shown = 0;  // the start of the run shown as it is
    for (std::size_t i = 0; i < text.size();) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte >= 0x20 && byte < 0x7F) {  // the common case
        before = byte;
        ++i;
        continue;
      }
      const Unit unit = unit_at(text, i);
      const std::size_t next = i + unit.bytes.size();
      const bool invisible =
          !unit.utf8 || (is_invisible(unit.c) && !(form_ == Form::plain && is_layout(unit.c)) &&
                         !joins(before, unit.c, next < text.size() ? unit_at(text, next).c : 0));
      if (invisible) {
        keep(text.substr(shown, i - shown));
        shown = next;
        if (unit.utf8) {
          escape(unit.c > 0xFFFF ? "\\u{%X}" : "\\u%04X", unit.c, "看不见的字符");
        } else {
          escape("\\x%02X", unit.c, "不是 UTF-8 的字节");
        }
      }
      before = invisible ? 0 : unit.c;
      i = next;
    }
    keep(text.substr(shown));
  }

 private:
  void keep(std::string_view text) {
    if (form_ == Form::plain) {
      out_ += text;
    } else {
      append_escaped(out_, text);
    }
  }

  void escape(const char* format, char32_t c, std::string_view why) {
    char escaped[16];
    std::snprintf(escaped, sizeof escaped, format, static_cast<unsigned>(c));
    if (form_ != Form::markup) {
      out_ += escaped;
      return;
    }
    out_ += "<span class=\"ctl\" title=\"";
    out_ += why;
    out_ += "\">";
    out_ += escaped;
    out_ += "</span>";
  }

  std::string& out_;
  Form form_;
};

bool is_separator(char c) { return c == '/' || c == '_'; }

// Characters between which a browser never breaks a line: a part made of
// them alone needs no box to hold it together.
bool holds_together(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view(".:%=&#~+@*/_").find(c) != std::string_view::npos;
}

// The parts of `text` between spaces, each cut after its runs of
// separators: a break allowed after each, and a part that a browser could
// break inside (at a '-', between Chinese characters) in a box that the
// line breaks around.
void show_in_parts(Shower& shower, std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      out += ' ';
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' &&
           !(end > i && is_separator(text[end - 1]) && !is_separator(text[end]))) {
      ++end;
    }
    const std::string_view part = text.substr(i, end - i);
    if (std::all_of(part.begin(), part.end(), holds_together)) {
      shower.part(part);
      if (end < text.size() && text[end] != ' ') out += "<wbr>";
    } else {
      out += "<span class=\"w\">";
      shower.part(part);
      out += "</span>";
    }
    i = end;
  }
}

}  // namespace

void append_shown(std::string& out, std::string_view text, Breaks breaks) {
  out += "<bdi>";
  Shower shower(out, Form::markup);
  if (breaks == Breaks::at_separators) {
    show_in_parts(shower, out, text);
  } else {
    shower.part(text);
  }
  out += "</bdi>";
}

void append_shown_attribute(std::string& out, std::string_view text) {
  Shower(out, Form::html).part(text);
}

std::string shown_plain(std::string_view text) {
  std::string out;
  Shower(out, Form::plain).part(text);
  return out;
}

}  // namespace tieba
