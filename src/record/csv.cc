#include "record/csv.h"

#include <algorithm>

namespace tieba {

namespace {

constexpr std::string_view formula_starts = "=+-@\t\r";
constexpr std::string_view needs_quotes = ",\"\r\n";

// `'` any number of times, then a formula start: what the writer guards.
bool starts_like_formula(std::string_view field) {
  const std::size_t first = field.find_first_not_of('\'');
  return first != field.npos && formula_starts.find(field[first]) != field.npos;
}

void append_field(std::string& out, std::string_view field) {
  std::string text;
  if (starts_like_formula(field)) text = "'";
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

// Where the next comma, quote, CR or LF stands; the end when none does. A
// loop of its own: find_first_of would search the four for every byte.
std::size_t next_special(std::string_view text, std::size_t at) {
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == ',' || c == '"' || c == '\r' || c == '\n') break;
  }
  return at;
}

}  // namespace

std::string csv_line(const CsvRecord& record) {
  std::string out;
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i > 0) out += ',';
    append_field(out, record[i]);
  }
  out += "\r\n";
  return out;
}

std::string csv_text(const std::vector<CsvRecord>& records) {
  std::string out(byte_order_mark);
  for (const CsvRecord& record : records) out += csv_line(record);
  return out;
}

void CsvReader::keep(std::string_view text) {
  const std::size_t room = max_field_bytes - std::min(max_field_bytes, field_.size());
  field_.append(text.substr(0, room));
}

void CsvReader::end_field() {
  if (field_.starts_with('\'') && starts_like_formula(field_)) field_.erase(0, 1);
  record_.push_back(std::move(field_));
  field_.clear();
}

CsvRecord CsvReader::pending() const {
  if (at_record_start_) return {};
  CsvReader copy = *this;
  CsvRecord last;
  copy.finish([&last](CsvRecord& record) { last = std::move(record); });
  return last;
}

void CsvReader::end_record(const Each& each) {
  end_field();
  const bool blank = std::all_of(record_.begin(), record_.end(),
                                 [](const std::string& field) { return field.empty(); });
  if (!blank) each(record_);
  record_.clear();
}

void CsvReader::feed(std::string_view piece, const Each& each) {
  std::size_t at = 0;
  while (at < piece.size()) {
    const char c = piece[at];
    if (after_cr_) {
      after_cr_ = false;
      if (c == '\n') {
        ++at;
        continue;
      }
    }
    at_record_start_ = false;
    if (quoted_) {
      if (quote_seen_) {
        quote_seen_ = false;
        if (c == '"') {
          field_ += '"';
          ++at;
          continue;
        }
        quoted_ = false;  // the quote closed the field; `c` is read outside quotes
      } else {
        const std::size_t quote = std::min(piece.find('"', at), piece.size());
        keep(piece.substr(at, quote - at));
        at = quote;
        if (at < piece.size()) {
          quote_seen_ = true;
          ++at;
        }
        continue;
      }
    }
    const std::size_t special = next_special(piece, at);
    if (special > at) {
      keep(piece.substr(at, special - at));
      at = special;
      continue;
    }
    ++at;
    if (c == ',') {
      end_field();
    } else if (c == '\r' || c == '\n') {
      end_record(each);
      after_cr_ = c == '\r';
      at_record_start_ = true;
    } else if (field_.empty()) {
      quoted_ = true;  // c is a quote
    } else {
      field_ += c;
    }
  }
}

void CsvReader::finish(const Each& each) {
  if (!at_record_start_) end_record(each);
  quoted_ = quote_seen_ = after_cr_ = false;
  at_record_start_ = true;
}

std::vector<CsvRecord> csv_records(std::string_view text) {
  if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
  std::vector<CsvRecord> all;
  const CsvReader::Each keep = [&all](CsvRecord& record) { all.push_back(std::move(record)); };
  CsvReader reader;
  reader.feed(text, keep);
  reader.finish(keep);
  return all;
}

}  // namespace tieba
