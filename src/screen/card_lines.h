// What the lines of text beside a group card's code mean: the group's name
// above it, the code's own expiry below it. Pure functions of the text the
// recogniser read; a date is taken only from a line of a form the cards are
// known to print, never guessed, since a wrong date is worse than none.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace tieba {

// One word as the recogniser read it, with its confidence (0 to 100).
struct ReadWord {
  std::string text;
  float confidence = 0;
};
using ReadLine = std::vector<ReadWord>;

// The line's text, its full-width forms of ASCII and the ideographic space
// folded to their ASCII forms, runs of blanks made one space, no blank at
// either end nor between two characters of which one is Chinese (the
// recogniser sets one between any two of its words).
std::string folded_line(std::string_view text);

// The words of a line joined as folded_line joins them.
std::string joined_words(const ReadLine& line);

// The date a validity line says the code is valid until, in the year that
// puts it nearest `post_date`:
//   该二维码7天内(9月4日前)有效，重新进入将更新   (half- or full-width brackets)
//   该二维码7月8日前有效
//   Valid until 1/22 and will update upon joining
// nullopt for a line of no such form, a month or day that does not exist, a
// date more than 8 days after the post (no card outlives its post by more
// than 7 days) or more than a year before it.
// A line as the recogniser read it gives no date where a word that holds
// the month or the day is below least_date_confidence: a digit read wrong
// makes a date that passes every other check.
inline constexpr float least_date_confidence = 40;
std::optional<Date> validity_date(const ReadLine& line, Date post_date);
// The same for a line known to be read right.
std::optional<Date> validity_date(std::string_view line, Date post_date);

// The least confidence of each word of a name the reader keeps.
inline constexpr float least_name_confidence = 30;
inline constexpr std::size_t max_name_length = 100;  // characters

// The group's name from the line or lines of the name above the code, top
// down (a long name wraps onto a second line): without its "群聊:" or
// "Group:" prefix, joined as folded_line joins words, at most 100
// characters. Empty where any word is below least_name_confidence, or
// where nothing is left.
std::string group_name(const std::vector<ReadLine>& lines);

}  // namespace tieba
