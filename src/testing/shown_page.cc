/*
 * Recovers the readable text of HTML elements so that tests can compare it with what they expect.
 * card_texts gives its fixed opening tag to element_texts, which looks for that literal, cuts the
 * run up to the first closing tag of the same name and passes it through text_of.
 */
#include "testing/shown_page.h"

#include <array>
#include <utility>

namespace tieba::testing {

namespace {

// `markup` with its tags left out and its character references read back.
std::string text_of(std::string_view markup) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> references{
      {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}}};
  std::string text;
  for (std::size_t i = 0; i < markup.size();) {
    if (markup[i] == '<') {
      const std::size_t end = markup.find('>', i);
      // A tag with no end swallows the rest of the markup.
      i = end == std::string_view::npos ? markup.size() : end + 1;
      continue;
    }
    bool referenced = false;
    for (const auto& [reference, c] : references) {
      if (markup.substr(i, reference.size()) == reference) {
        text += c;
        // The scan resumes after the reference, so an ampersand just read back can't begin another
        // one.
        i += reference.size();
        referenced = true;
        break;
      }
    }
    if (!referenced) text += markup[i++];
  }
  return text;
}

// The name of the element that `opening` opens: "p" for "<p class=...>".
std::string_view element_name(std::string_view opening) {
  // Starting at 1 skips the angle bracket, so the name is end - 1 long: a blank at index 2 gives
  // one letter.
  const std::size_t end = opening.find_first_of(" >", 1);
  return opening.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
}

}  // namespace

std::vector<std::string> element_texts(std::string_view html, std::string_view opening) {
  const std::string closing = "</" + std::string(element_name(opening)) + ">";
  std::vector<std::string> texts;
  for (std::size_t at = html.find(opening); at != std::string_view::npos;
       at = html.find(opening, at)) {
    at += opening.size();
    const std::size_t end = html.find(closing, at);
    if (end == std::string_view::npos) break;
    texts.push_back(text_of(html.substr(at, end - at)));
    // Goes on from the closing tag, so an opening inside the run just taken is not reported again.
    at = end;
  }
  return texts;
}

std::vector<std::string> card_texts(std::string_view html) {
  return element_texts(html, "<p class=\"text\">");
}

}  // namespace tieba::testing
