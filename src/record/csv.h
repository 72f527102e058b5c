// Comma-separated text as spreadsheets open it, for tables whose cells may
// hold text from outside: UTF-8 with a byte-order mark, CRLF line ends and
// RFC 4180 quoting, with a guard against formulas.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tieba {

using CsvRecord = std::vector<std::string>;

inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// One record as a line of such a file: its fields joined by commas and
// ended by CRLF. A field that starts with `=`, `+`, `-`, `@`, a tab or CR,
// or with `'` and then one of those after any number of `'`, gets a leading
// `'`, so that a spreadsheet shows it as text instead of running it as a
// formula and the reader can take off exactly that `'`; a field that then
// holds a comma, a quote, CR or LF is written in quotes, its quotes doubled.
std::string csv_line(const CsvRecord& record);

// The records as a spreadsheet file: a byte-order mark, then csv_line of
// each record.
std::string csv_text(const std::vector<CsvRecord>& records);

// Reads records from text handed in as pieces of any size, as a file that
// a person or a spreadsheet edited may hold them: records may end in CRLF,
// LF or CR, the last one need not end at all, a quoted field that is never
// closed runs to the end of the text and text after a closing quote is
// kept. Records whose fields are all empty (blank lines) are left out. The
// `'` that guards a field is taken off again, so that a field reads back as
// it was given. A record is bounded, so that a file of commas or one
// unclosed quote cannot fill the memory: at most max_fields fields up to
// its last field that is not empty, max_field_bytes a field and
// max_record_bytes in all. A record beyond a bound is skipped whole and
// counted, never handed on in part.
class CsvReader {
 public:
  using Each = std::function<void(CsvRecord& record)>;
  static constexpr std::size_t max_fields = 1024;
  static constexpr std::size_t max_field_bytes = std::size_t{64} << 10;
  static constexpr std::size_t max_record_bytes = std::size_t{1} << 20;

  // Hands every record that ends within `piece` to `each`.
  void feed(std::string_view piece, const Each& each);
  // Hands on the last record when it did not end.
  void finish(const Each& each);
  // True when the text so far is empty or ends a record outside quotes, so
  // that a record written next starts a record of its own.
  bool at_record_start() const { return at_record_start_; }
  // True when the text so far ends inside a quoted field that no quote has
  // closed yet.
  bool in_quotes() const { return quoted_ && !quote_seen_; }
  // Where in the text so far, counted from the first byte fed, the record
  // that it leaves unended begins; the end of the text at a record start.
  std::size_t record_start() const { return record_start_; }
  // The record that the text so far leaves unended, as finish would hand
  // it on; empty when there is none.
  CsvRecord pending() const;
  // How many records were skipped for a bound.
  std::size_t skipped() const { return skipped_; }

 private:
  void add(std::string_view text);
  void end_field();
  void end_record(const Each& each);

  CsvRecord record_;
  std::string field_;
  std::size_t field_bytes_ = 0;   // of the field so far, kept or not
  std::size_t record_bytes_ = 0;  // of the fields kept so far
  std::size_t empty_fields_ = 0;  // empty fields not yet added to record_
  bool oversized_ = false;        // the record is past a bound
  std::size_t fed_ = 0;
  std::size_t record_start_ = 0;
  std::size_t skipped_ = 0;
  bool quoted_ = false;
  bool quote_seen_ = false;  // a quote within quotes: doubled or closing
  bool after_cr_ = false;
  bool at_record_start_ = true;
};

// The records of a whole text, which may start with a byte-order mark.
std::vector<CsvRecord> csv_records(std::string_view text);

}  // namespace tieba
