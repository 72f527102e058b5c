// Comma-separated text as spreadsheets open it, for tables whose cells may
// hold text from outside: UTF-8 with a byte-order mark, CRLF line ends and
// RFC 4180 quoting, with a guard against formulas.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tieba {

using CsvRecord = std::vector<std::string>;

// The records as a spreadsheet file: a byte-order mark, then each record's
// fields joined by commas and ended by CRLF. A field that starts with `=`,
// `+`, `-`, `@`, a tab or CR gets a leading `'`, so that a spreadsheet shows
// it as text instead of running it as a formula; a field that then holds a
// comma, a quote, CR or LF is written in quotes, its quotes doubled.
std::string csv_text(const std::vector<CsvRecord>& records);

// The records of a file in that form, or one that a person or a spreadsheet
// edited: the byte-order mark is optional, records may end in CRLF, LF or CR,
// the last one need not end at all, a quoted field that is never closed runs
// to the end of the text and text after a closing quote is kept. Records
// whose fields are all empty (blank lines) are left out. The `'` that guards
// a field is taken off again, so that a field reads back as it was given.
std::vector<CsvRecord> csv_records(std::string_view text);

}  // namespace tieba
