// Text from outside as the page of codes shows it to a person: every
// character that draws nothing, or that turns the text around it (the bidi
// controls), is shown as its escape, so that "e\u202Egpj.exe" cannot pass
// for "eexe.jpg", and two codes that look alike on the page are alike.
#pragma once

#include <string>
#include <string_view>

namespace tieba {

// True for a character that draws nothing by itself or changes how its
// neighbours are drawn: C0 and C1 controls (tab and line ends too), the
// bidi marks, embeddings, overrides and isolates, zero-width characters,
// fillers, variation selectors and tags.
bool is_invisible(char32_t c);

enum class Breaks {
  natural,  // where the browser breaks text
  // After a run of '/' or '_' and at spaces only, so that an address or a
  // file name breaks between its parts and never inside one (at a '-',
  // say), unless a part alone is wider than the line: the text's element
  // must let a word break anywhere (overflow-wrap) for that.
  at_separators,
};

// Adds `text` to `out` as HTML text isolated in <bdi>, so that its
// direction cannot reorder what stands beside it. An invisible character
// is shown as \uXXXX (\u{XXXXX} beyond U+FFFF) and a byte that is not
// UTF-8 as \xXX, each in <span class="ctl">, except the joiners, selectors
// and tags inside an emoji. Everything else as append_escaped (html.h).
void append_shown(std::string& out, std::string_view text, Breaks breaks = Breaks::natural);

// The same characters as escapes, without markup, for an attribute that a
// person may read (an image's alternative text), quoted by ".
void append_shown_attribute(std::string& out, std::string_view text);

// The same characters as escapes, the rest as it is: the text as the page
// shows it, for a file that a person reads as plain text (the index), where
// "e\u202Egpj.exe" must not pass for "eexe.jpg" either. Tabs and line ends
// stay, which plain text shows as what they are.
std::string shown_plain(std::string_view text);

}  // namespace tieba
