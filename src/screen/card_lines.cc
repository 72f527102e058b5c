#include "screen/card_lines.h"

#include <algorithm>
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

// Wide strings for the regular expressions, which match code units: every
// character they name is one on both platforms (wchar_t is UTF-16 on Windows).
std::wstring wide_of(std::u32string_view points) {
  std::wstring out;
  for (char32_t c : points) out += c > 0xFFFF && sizeof(wchar_t) < 4 ? L'\uFFFD' : wchar_t(c);
  return out;
}

std::wstring without_blanks(std::string_view text) {
  std::u32string points = folded_points(text);
  std::erase(points, U' ');
  return wide_of(points);
}

// The forms of the line, its blanks removed: month and day are the first
// and second groups.
// A bracket may be read as one of its look-alikes; the digits may not.
const std::wregex& validity_forms() {
  static const std::wregex forms(
      L"[(\\[{<〈《【]([0-9]{1,2})月([0-9]{1,2})日前.?有效"  // 该二维码7天内(9月4日前)有效
      L"|维码([0-9]{1,2})月([0-9]{1,2})日前有效"             // 该二维码7月8日前有效
      L"|[Uu]ntil([0-9]{1,2})/([0-9]{1,2})(?:and|$)");       // Valid until 1/22 and will update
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

// The prefix of a name line, in characters: "群聊:", "群聊：", "Group:", with
// or without the blank a reader may see around the colon, and what the
// reader made of a picture just before it.
std::size_t prefix_length(std::u32string_view name) {
  static const std::wregex prefix(L"^.{0,4}?(?:群聊|[Gg]roup) ?[:;] ?|^群聊 ");
  const std::wstring text = wide_of(name);
  std::wsmatch match;
  if (!std::regex_search(text, match, prefix)) return 0;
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

std::optional<Date> validity_date(const ReadLine& line, Date post_date) {
  // The line without blanks, and the confidence of the word each character
  // comes from.
  std::wstring text;
  std::vector<float> confidences;
  for (const ReadWord& word : line) {
    const std::wstring piece = without_blanks(word.text);
    text += piece;
    confidences.insert(confidences.end(), piece.size(), word.confidence);
  }
  std::optional<Date> found;
  for (std::wsregex_iterator at(text.begin(), text.end(), validity_forms()), end; at != end; ++at) {
    const std::wsmatch& match = *at;
    int group = 1;
    while (!match[group].matched) group += 2;
    const auto first = confidences.begin() + match.position(group);
    const auto last = confidences.begin() + match.position(group + 1) + match.length(group + 1);
    if (*std::min_element(first, last) < least_date_confidence) return std::nullopt;
    const std::optional<Date> date =
        nearest_year(std::stoi(match[group].str()), std::stoi(match[group + 1].str()), post_date);
    if (!date || !plausible(*date, post_date)) return std::nullopt;
    if (found && days_between(*found, *date) != 0) return std::nullopt;  // two dates
    found = date;
  }
  return found;
}

std::optional<Date> validity_date(std::string_view line, Date post_date) {
  return validity_date(ReadLine{{std::string(line), 100}}, post_date);
}

std::string group_name(const std::vector<ReadLine>& lines) {
  // Each word's end in the joined text, to tell which words the name is made of.
  std::string joined;
  std::vector<std::pair<std::size_t, float>> word_ends;
  for (const ReadLine& line : lines) {
    for (const ReadWord& word : line) {
      join(joined, word.text);
      joined = folded_line(joined);
      word_ends.emplace_back(folded_points(joined).size(), word.confidence);
    }
  }
  std::u32string name = folded_points(joined);
  const std::size_t start = prefix_length(name);
  for (const auto& [end, confidence] : word_ends) {
    if (end > start && confidence < least_name_confidence) return "";
  }
  name.erase(0, start);
  // The recogniser sees a bracket's edge as a bracket of its own: "[【".
  for (const std::u32string_view doubled : {U"[【", U"]】"}) {
    for (std::size_t at; (at = name.find(doubled)) != std::u32string::npos;) name.erase(at, 1);
  }
  if (name.size() > max_name_length) name.resize(max_name_length);
  while (!name.empty() && name.back() == U' ') name.pop_back();
  if (name.size() < 2) return "";  // a stray mark, not a name
  return utf8_of(name);
}

}  // namespace tieba
