// Reading the indexes back: every index file of a day folder, as this
// program writes them or as a person or a spreadsheet saved them since.
// The writer, the earlier-day lookups and the page all read through here,
// so that they never disagree about what an index holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "record/index_format.h"

namespace tieba {

enum class IndexStatus {
  read,          // read as an index (it may hold no rows)
  unreadable,    // missing, not a regular file, or failed to read
  not_an_index,  // its first record names none of the index's columns
};

// What reading one file found.
struct IndexFileInfo {
  std::filesystem::path path;
  IndexStatus status = IndexStatus::read;
  // In words for a warning, naming the file: why it was not read, or, read,
  // that records beyond the reader's bounds were skipped; empty otherwise.
  std::string problem;
  std::string encoding;  // "UTF-8" or "GBK": how its bytes were read
  std::uintmax_t rows = 0;
  std::uintmax_t skipped = 0;  // records beyond the bounds of CsvReader
};

using EachRow = std::function<void(IndexRow& row)>;

// Reads one index from its bytes as they are handed in, piece by piece, the
// way read_index_file below reads a file; for a reader that follows a file
// as it grows. The encoding is told from the first record,
// or from the first 64 KiB when that is longer; rows come once it is told.
class IndexParser {
 public:
  explicit IndexParser(std::filesystem::path path);
  ~IndexParser();
  IndexParser(IndexParser&&) noexcept;
  IndexParser& operator=(IndexParser&&) noexcept;

  // Hands each row that ends within the bytes so far to `each`.
  void feed(std::string_view bytes, const EachRow& each);
  // The end of the file: hands on a last row that did not end, unless the
  // file is in the program's own form (own_form) and the row is not whole
  // (last_row_whole), which can only be one cut off as it was written.
  void finish(const EachRow& each);
  const IndexFileInfo& info() const;

  // What a writer that adds rows needs to know of the bytes so far. Where
  // each of index_columns stands in the header; nullopt until a header that
  // names every required one of them was read.
  const std::optional<ColumnPlaces>& columns() const;
  // True when the file is UTF-8 and every byte so far is part of valid
  // UTF-8 (a sequence cut off at the end of the bytes so far counts as valid).
  bool valid_utf8() const;
  // True when the bytes so far end a record outside quotes.
  bool at_record_start() const;
  // True when the bytes so far end in a row that lacks only its line end:
  // as many fields as the header, and no quote left open. Such a row is a
  // row, also in the program's own form (finish, pending_row).
  bool last_row_whole() const;
  // True when the bytes so far are in the form this program writes: read
  // as an index, with a header that names every column, in valid UTF-8.
  bool own_form() const;
  // The byte offset in the file where the record that the bytes so far
  // leave unended begins (their end at a record start); for UTF-8 files
  // read as an index.
  std::uintmax_t record_start() const;
  // Hands on the row that the bytes so far leave unended, as finish would
  // (none in a file of the program's own form), while reading can go on;
  // for a file that is not to be added to. In GBK,
  // up to three bytes at the very end that do not convert yet are left out.
  void pending_row(const EachRow& each) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The index files of a day folder that exist, in order: index.csv, then
// index-2.csv, index-3.csv, ... by number (index_file_name), up to
// max_index_files. Other names (a copy a person made, say) are not the
// day's. A folder that cannot be
// listed gives none.
std::vector<std::filesystem::path> day_index_files(const std::filesystem::path& day_folder);

// One listing of a day folder: its index files as day_index_files gives
// them, and the names of its plain files (the archive copies among them).
struct DayListing {
  std::vector<std::filesystem::path> indexes;
  std::unordered_set<std::string> files;
  bool whole = true;  // false when listing the folder failed part way
};
DayListing list_day(const std::filesystem::path& day_folder);

// Reads the index at `path` and hands each row to `each`, in file order,
// without holding the file in memory. Text is UTF-8, with or without a
// byte-order mark (a repeated mark is passed over), or else GBK, as a
// spreadsheet on a Chinese Windows saves it; a GBK byte that does not
// convert reads as U+FFFD. Columns are found by name in the first record,
// in any order, beside columns of the user's own. Never throws for what the
// file holds or for failing to read it: that is in the result, with the
// rows handed on before a read failed.
IndexFileInfo read_index_file(const std::filesystem::path& path, const EachRow& each);

// The names of the run-date folders ("dddd-dd-dd") under the archive root
// (img_ewm), oldest first. None when the root does not exist; throws
// Failure when it cannot be listed.
std::vector<std::string> run_days(const std::filesystem::path& archive_root);

}  // namespace tieba
