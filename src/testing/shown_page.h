// What a person reads on the page of codes, taken back out of its markup
// (the page's own or as a browser serializes it), for tests of the page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tieba::testing {

// The text of each element that opens with `opening` (say "<p
// class=\"text\">", a card's code text), in order: the tags inside it left
// out and the five character references of the page read back.
std::vector<std::string> element_texts(std::string_view html, std::string_view opening);

// The code texts of the cards.
std::vector<std::string> card_texts(std::string_view html);

}  // namespace tieba::testing
