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

void CsvReader::add(std::string_view text) {
  field_bytes_ += text.size();
  if (oversized_) return;
  if (field_bytes_ > max_field_bytes || record_bytes_ + field_bytes_ > max_record_bytes) {
    oversized_ = true;
    CsvRecord().swap(record_);
    std::string().swap(field_);
    return;
  }
  field_.append(text);
}

void CsvReader::end_field() {
  const bool empty = field_bytes_ == 0;
  field_bytes_ = 0;
  if (oversized_) return;
  if (empty) {
    ++empty_fields_;  // added only when a field that is not empty follows
    return;
  }
  if (record_.size() + empty_fields_ >= max_fields) {
    oversized_ = true;
    CsvRecord().swap(record_);
    std::string().swap(field_);
    return;
  }
  record_.resize(record_.size() + empty_fields_);
  empty_fields_ = 0;
  if (field_.starts_with('\'') && starts_like_formula(field_)) field_.erase(0, 1);
  record_bytes_ += field_.size();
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
  if (oversized_) {
    ++skipped_;
  } else if (!record_.empty()) {  // a blank line has only empty fields, none added
    // The empty fields at the end stay, as the text has them, up to the bound.
    record_.resize(std::min(record_.size() + empty_fields_, max_fields));
    each(record_);
  }
  record_.clear();
  record_bytes_ = empty_fields_ = 0;
  oversized_ = false;
}

void CsvReader::feed(std::string_view piece, const Each& each) {
  std::size_t at = 0;
  while (at < piece.size()) {
    const char c = piece[at];
    if (after_cr_) {
      after_cr_ = false;
      if (c == '\n') {
        record_start_ = fed_ + ++at;
        continue;
      }
    }
    at_record_start_ = false;
    if (quoted_) {
      if (quote_seen_) {
        quote_seen_ = false;
        if (c == '"') {
          add("\"");
          ++at;
          continue;
        }
        quoted_ = false;  // the quote closed the field; `c` is read outside quotes
      } else {
        const std::size_t quote = std::min(piece.find('"', at), piece.size());
        add(piece.substr(at, quote - at));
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
      add(piece.substr(at, special - at));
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
      record_start_ = fed_ + at;
    } else if (field_bytes_ == 0) {
      quoted_ = true;  // c is a quote
    } else {
      add(piece.substr(at - 1, 1));
    }
  }
  fed_ += piece.size();
}

void CsvReader::finish(const Each& each) {
  if (!at_record_start_) end_record(each);
  quoted_ = quote_seen_ = after_cr_ = false;
  at_record_start_ = true;
  record_start_ = fed_;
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
