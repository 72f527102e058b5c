/*
 * Turns records into spreadsheet text and back. Writing guards each field against formulas first
 * and quotes it second; reading undoes these in reverse, unquoting a field before it looks for the
 * guard. The reader walks the text with a single position that its methods share: a field stops at
 * its delimiter, and the record loop consumes that delimiter to decide whether another field
 * follows.
 */
#include "screen/csv.h"

#include <algorithm>

namespace tieba {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view formula_starts = "=+-@\t\r";
constexpr std::string_view needs_quotes = ",\"\r\n";

// Only an apostrophe directly before a formula start counts as a guard, so "'=1" matches while
// "'abc" and a lone "'" keep theirs.
bool guarded(std::string_view field) {
  return field.size() >= 2 && field[0] == '\'' && formula_starts.find(field[1]) != field.npos;
}

// The guard goes inside the quotes: =a,b is written as "'=a,b". A field such as say "hi" becomes
// "say ""hi""".
void append_field(std::string& out, std::string_view field) {
  std::string text;
  if (!field.empty() && formula_starts.find(field[0]) != field.npos) text = "'";
  text += field;
  if (text.find_first_of(needs_quotes) == text.npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Reads records from `text` one character at a time.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::vector<CsvRecord> records() {
    std::vector<CsvRecord> all;
    while (at_ < text_.size()) {
      CsvRecord record = next_record();
      const bool blank = std::all_of(record.begin(), record.end(),
                                     [](const std::string& field) { return field.empty(); });
      if (!blank) all.push_back(std::move(record));
    }
    return all;
  }

 private:
  // A comma at the very end of the text still opens a last, empty field: "a," gives "a" and "".
  // Each call reads at least one field.
  CsvRecord next_record() {
    CsvRecord record;
    for (;;) {
      record.push_back(next_field());
      if (at_ >= text_.size()) return record;
      const char end = text_[at_++];
      if (end == ',') continue;
      if (end == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
      return record;
    }
  }

  // The field from here to the next comma or line end outside quotes, which
  // is left unread.
  std::string next_field() {
    std::string field;
    bool quoted = false;
    for (; at_ < text_.size(); ++at_) {
      const char c = text_[at_];
      if (quoted) {
        if (c != '"') {
          field += c;
        } else if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
          field += '"';
          ++at_;
        } else {
          quoted = false;
        }
      } else if (c == ',' || c == '\r' || c == '\n') {
        // Reached only outside quotes, so commas and line ends within a quoted field are kept as
        // text.
        break;
      } else if (c == '"' && field.empty()) {
        // A quote opens quoting only while nothing has been collected; in 5"x it is an ordinary
        // character.
        quoted = true;
      } else {
        field += c;
      }
    }
    if (guarded(field)) field.erase(0, 1);
    return field;
  }

  // A view, not a copy: the caller's text must outlive the reader.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::string csv_text(const std::vector<CsvRecord>& records) {
  std::string out(byte_order_mark);
  for (const CsvRecord& record : records) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (i > 0) out += ',';
      append_field(out, record[i]);
    }
    out += "\r\n";
  }
  return out;
}

std::vector<CsvRecord> csv_records(std::string_view text) {
  // Left in place, the mark would become part of the first field and keep a quote behind it from
  // opening.
  if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
  return Reader(text).records();
}

}  // namespace tieba
