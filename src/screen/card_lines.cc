#include "screen/card_lines.h"

#include <regex>

#include "platform/utf8.h"

namespace tieba {

namespace {

// Chinese and the other wide forms: CJK punctuation, ideographs, circled
// numbers, the full-width forms left after folding.
bool wide(char32_t c) { return c >= 0x2460; }
bool blank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char32_t folded(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFF01 + 0x21;
  if (c == 0x3000) return ' ';
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::u32string folded_points(std::string_view text) {
  const std::optional<std::vector<char32_t>> points = decode_utf8(replace_invalid_utf8(text));
  std::u32string out;
  bool gap = false;
  for (char32_t c : points.value_or(std::vector<char32_t>{})) {
    c = folded(c);
    if (blank(c)) {
      gap = !out.empty();
      continue;
    }
    if (gap && !wide(out.back()) && !wide(c)) out += U' ';
    gap = false;
    out += c;
  }
  return out;
}

std::string utf8_of(std::u32string_view points) {
  std::string out;
  for (char32_t c : points) append_utf8(out, c);
  return out;
}

std::string without_blanks(std::string_view text) {
  std::string out;
  for (char c : folded_line(text)) {
    if (c != ' ') out += c;
  }
  return out;
}

// The forms of the line, its blanks removed: month and day are the first
// and second groups.
const std::regex& validity_forms() {
  static const std::regex forms(
      "\\((\\d{1,2})月(\\d{1,2})日前\\)有效"  // 该二维码7天内(9月4日前)有效
      "|维码(\\d{1,2})月(\\d{1,2})日前有效"   // 该二维码7月8日前有效
      "|[Uu]ntil(\\d{1,2})/(\\d{1,2})(?:and|$)");  // Valid until 1/22 and will update
  return forms;
}

std::optional<Date> nearest_year(int month, int day, Date post) {
  std::optional<Date> best;
  for (int year = post.year - 1; year <= post.year + 1; ++year) {
    const Date date{year, month, day};
    if (!is_calendar_date(date)) continue;
    if (!best || std::abs(days_between(post, date)) < std::abs(days_between(post, *best))) {
      best = date;
    }
  }
  return best;
}

bool plausible(Date date, Date post) {
  if (days_between(post, date) > 8) return false;
  Date year_before{post.year - 1, post.month, post.day};
  if (!is_calendar_date(year_before)) year_before.day -= 1;  // 29 February
  return days_between(year_before, date) >= 0;
}

// The prefix of a name line: "群聊:", "群聊：", "Group:", with or without
// the blank a reader may see around the colon.
std::size_t prefix_length(std::string_view name) {
  static const std::regex prefix("^(?:群聊|[Gg]roup) ?[:;] ?|^群聊 ");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(name.begin(), name.end(), match, prefix)) return 0;
  return std::size_t(match.length(0));
}

void join(std::string& out, std::string_view piece) {
  if (piece.empty()) return;
  if (!out.empty()) out += ' ';  // folded_line drops it where a side is wide
  out += piece;
}

}  // namespace

std::string folded_line(std::string_view text) { return utf8_of(folded_points(text)); }

std::string joined_words(const ReadLine& line) {
  std::string out;
  for (const ReadWord& word : line) join(out, word.text);
  return folded_line(out);
}

std::optional<Date> validity_date(std::string_view line, Date post_date) {
  const std::string text = without_blanks(line);
  std::optional<Date> found;
  for (std::sregex_iterator at(text.begin(), text.end(), validity_forms()), end; at != end; ++at) {
    const std::smatch& match = *at;
    int group = 1;
    while (!match[group].matched) group += 2;
    const std::optional<Date> date =
        nearest_year(std::stoi(match[group].str()), std::stoi(match[group + 1].str()), post_date);
    if (!date || !plausible(*date, post_date)) return std::nullopt;
    if (found && days_between(*found, *date) != 0) return std::nullopt;  // two dates
    found = date;
  }
  return found;
}

std::string group_name(const std::vector<ReadLine>& lines) {
  // Each word's place in the joined text, to tell which words the name is made of.
  std::string joined;
  std::vector<std::pair<std::size_t, float>> word_ends;
  for (const ReadLine& line : lines) {
    for (const ReadWord& word : line) {
      join(joined, word.text);
      joined = folded_line(joined);
      word_ends.emplace_back(joined.size(), word.confidence);
    }
  }
  const std::size_t start = prefix_length(joined);
  for (const auto& [end, confidence] : word_ends) {
    if (end > start && confidence < least_name_confidence) return "";
  }
  std::u32string name = folded_points(joined.substr(start));
  if (name.size() > max_name_length) name.resize(max_name_length);
  while (!name.empty() && name.back() == U' ') name.pop_back();
  return utf8_of(name);
}

}  // namespace tieba
