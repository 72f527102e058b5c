/*
 * Turns an index's raw bytes into rows and finds the index files and day folders to read. Bytes
 * pass through one State: they are held until the encoding can be told, decoded to UTF-8 text, cut
 * into records by the CSV reader, and handed to take, which reads the first record as the header
 * and later ones as rows. The encoding and the header's column places, once set, hold for the rest
 * of the file. A parser is fed any number of times and then finished; read_index_file does this
 * for a whole file, while a reader of a growing file can ask about the unended record between
 * feeds.
 */
#include "record/index_reader.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/charset_decoder.h"
#include "platform/errors.h"
#include "platform/shown_path.h"
#include "platform/utf8.h"
#include "record/csv.h"
#include "record/index_format.h"

namespace tieba {

namespace {

namespace fs = std::filesystem;

// Both the size of one read from disk and the most bytes held back while waiting for a first line
// end.
constexpr std::size_t piece_bytes = std::size_t{64} << 10;
// U+FFFD as UTF-8 bytes.
constexpr std::string_view replacement = "\xEF\xBF\xBD";
// The longest GBK (GB18030) sequence, less one: what may be cut off at the
// end of a piece.
constexpr std::size_t max_cut = 3;

// "dddd-dd-dd", as the collector names its folders.
bool is_run_date(std::string_view name) {
  // Only the shape is checked, not the calendar: 2026-99-99 passes.
  if (name.size() != 10) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool hyphen = i == 4 || i == 7;
    if (hyphen ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}

// Where a sequence starts that the end of `piece` may have cut off; the
// size of the piece when none may have been.
std::size_t cut_point(std::string_view piece) {
  // Steps back over at most three continuation bytes to look for a lead byte. A piece ending in E4
  // BD is cut two bytes before its end; one ending in the complete E4 BD A0 is cut three before,
  // which costs nothing since the caller carries the rest over.
  std::size_t lead = piece.size();
  while (lead > 0 && piece.size() - lead < max_cut &&
         (static_cast<unsigned char>(piece[lead - 1]) & 0xC0) == 0x80) {
    --lead;
  }
  if (lead > 0 && static_cast<unsigned char>(piece[lead - 1]) >= 0xC0) return lead - 1;
  // Continuation bytes with no lead byte before them stay in the piece, so that the validity check
  // sees them.
  return lead == piece.size() ? lead : piece.size();
}

// The file's bytes as UTF-8 text, piece by piece; the encoding is told from
// the first piece.
class TextDecoder {
 public:
  // False when the file is GBK and the system cannot convert it.
  bool start(std::string_view& first, std::string& encoding) {
    bool marked = false;
    while (first.starts_with(byte_order_mark)) {
      first.remove_prefix(byte_order_mark.size());
      marked = true;
    }
    // A mark settles it as UTF-8 without looking at the text. Otherwise the possibly cut end is
    // left out, or a character split between pieces would make UTF-8 look like GBK.
    if (marked || is_valid_utf8(first.substr(0, cut_point(first)))) {
      encoding = "UTF-8";
      return true;
    }
    encoding = "GBK";
    gbk_ = CharsetDecoder::open("GBK");
    return gbk_ != nullptr;
  }

  bool gbk() const { return gbk_ != nullptr; }

  // Text of the bytes; `last` with no more to come.
  std::string_view text(std::string_view piece, bool last) {
    if (!gbk_) return piece;
    std::string in = std::move(carry_);
    in.append(piece);
    out_.clear();
    std::size_t at = 0;
    for (;;) {
      at += gbk_->convert_prefix(std::string_view(in).substr(at), out_);
      // Up to three unconverted bytes may be the start of a character that the next piece
      // completes, so they wait in carry_. With more left, or at the end of the file, the byte is
      // bad: if 10 bytes convert only up to offset 4, byte 4 becomes U+FFFD and conversion resumes
      // at 5.
      if (at == in.size() || (!last && in.size() - at <= max_cut)) break;
      out_ += replacement;
      gbk_->reset();
      ++at;
    }
    carry_ = in.substr(at);
    return out_;
  }

 private:
  std::unique_ptr<CharsetDecoder> gbk_;
  std::string carry_;
  std::string out_;
};

// Whether UTF-8 bytes handed in pieces are all valid.
class Utf8Check {
 public:
  void add(std::string_view piece) {
    std::string bytes = std::move(carry_);
    bytes.append(piece);
    const std::size_t cut = cut_point(bytes);
    valid_ = valid_ && is_valid_utf8(std::string_view(bytes).substr(0, cut));
    carry_ = bytes.substr(cut);
  }
  bool valid() const { return valid_; }

 private:
  std::string carry_;
  bool valid_ = true;
};

}  // namespace

struct IndexParser::State {
  IndexFileInfo info;
  TextDecoder decoder;
  Utf8Check utf8;
  CsvReader csv;
  std::optional<ColumnPlaces> places;   // set once the header is read
  std::optional<ColumnPlaces> columns;  // places, when it has the required columns
  std::size_t header_fields = 0;
  std::string start;      // the bytes before the encoding is told
  std::size_t marks = 0;  // the bytes of byte-order marks before the text
  bool started = false;
  bool stopped = false;
  const EachRow* each = nullptr;
  // Captures this, so a State must stay at its address; IndexParser holds it by pointer and can
  // still be moved.
  CsvReader::Each take_record = [this](CsvRecord& record) { take(record); };

  void take(CsvRecord& record) {
    // One piece may hold many records, and the CSV reader goes on handing them over after the
    // header was refused.
    if (stopped) return;
    if (!places) {
      places = column_places(record);
      header_fields = record.size();
      if (std::none_of(places->begin(), places->end(), [](const auto& at) { return at; })) {
        info.status = IndexStatus::not_an_index;
        info.problem = "文件 " + shown_path(info.path) + " 不是二维码索引（首行没有索引的列名）";
        stopped = true;
      } else if (has_required_columns(*places)) {
        // With some columns known but a required one lacking, rows are still read, while columns
        // stays empty and own_form is false.
        columns = places;
      }
      return;
    }
    IndexRow row = index_row_of(record, *places);
    ++info.rows;
    (*each)(row);
  }

  void feed(std::string_view bytes, bool last, const EachRow& each_row) {
    if (stopped) return;
    std::string first;
    if (!started) {
      // The encoding is told from the first record whole, or the first
      // piece of a file's size, however the bytes come in.
      start.append(bytes);
      if (!last && start.size() < piece_bytes && start.find_first_of("\r\n") == start.npos) {
        return;
      }
      first = std::move(start);
      // From here bytes is a view into first, which therefore lives outside this block.
      bytes = first;
      started = true;
      const bool told = decoder.start(bytes, info.encoding);
      marks = first.size() - bytes.size();
      if (!told) {
        info.status = IndexStatus::unreadable;
        info.problem = "无法读取文件 " + shown_path(info.path) + "（系统不能转换 GBK）";
        stopped = true;
        return;
      }
    }
    if (!decoder.gbk()) utf8.add(bytes);
    each = &each_row;
    csv.feed(decoder.text(bytes, last), take_record);
    // Compares totals, so the warning is considered only when this piece added skipped records.
    if (csv.skipped() > info.skipped) skipped_records();
    if (!last) return;
    // In a 12-column file of the program's own form, an unended row of 7 fields is dropped and one
    // of 12 is handed on. An unended header still reaches take, since columns is not set before it
    // is read.
    if (own_form() && !csv.at_record_start() && !last_row_whole()) {
      csv.finish([](CsvRecord&) {});
    } else {
      csv.finish(take_record);
    }
  }

  void skipped_records() {
    info.skipped = csv.skipped();
    // Keeps an earlier reason, such as a refused header, from being overwritten.
    if (info.status == IndexStatus::read && info.problem.empty()) {
      info.problem = "文件 " + shown_path(info.path) + " 中有过长的记录，已跳过（一条记录最多 " +
                     std::to_string(CsvReader::max_fields) + " 个字段、共 " +
                     std::to_string(CsvReader::max_record_bytes >> 20) + " MiB，一个字段最多 " +
                     std::to_string(CsvReader::max_field_bytes >> 10) + " KiB）";
    }
  }

  bool own_form() const {
    return info.status == IndexStatus::read && columns && !decoder.gbk() && utf8.valid();
  }

  bool last_row_whole() const {
    return places && !stopped && !csv.at_record_start() && !csv.in_quotes() &&
           csv.pending().size() == header_fields;
  }
};

IndexParser::IndexParser(fs::path path) : state_(std::make_unique<State>()) {
  state_->info.path = std::move(path);
}
IndexParser::~IndexParser() = default;
IndexParser::IndexParser(IndexParser&&) noexcept = default;
IndexParser& IndexParser::operator=(IndexParser&&) noexcept = default;

void IndexParser::feed(std::string_view bytes, const EachRow& each) {
  state_->feed(bytes, false, each);
}
void IndexParser::finish(const EachRow& each) { state_->feed({}, true, each); }
const IndexFileInfo& IndexParser::info() const { return state_->info; }
const std::optional<ColumnPlaces>& IndexParser::columns() const { return state_->columns; }
bool IndexParser::valid_utf8() const { return !state_->decoder.gbk() && state_->utf8.valid(); }
bool IndexParser::at_record_start() const {
  // Until the encoding is told the CSV reader has seen nothing, so the held bytes answer instead.
  return state_->started ? state_->csv.at_record_start() : state_->start.empty();
}

bool IndexParser::own_form() const { return state_->started && state_->own_form(); }
bool IndexParser::last_row_whole() const { return state_->started && state_->last_row_whole(); }
std::uintmax_t IndexParser::record_start() const {
  if (!state_->started) return 0;
  // The CSV reader counts from after the marks: with one 3-byte mark, its offset 120 is byte 123
  // of the file.
  return state_->marks + state_->csv.record_start();
}

void IndexParser::pending_row(const EachRow& each) const {
  if (own_form() && !last_row_whole()) return;  // as finish: a row cut off as it was written
  // A copy, because index_row_of moves the fields out and the reader still needs its own to go on.
  // The row is not counted in info().rows.
  CsvRecord last = state_->csv.pending();
  if (state_->places && !state_->stopped && !last.empty()) {
    IndexRow row = index_row_of(last, *state_->places);
    each(row);
  }
}

std::vector<fs::path> day_index_files(const fs::path& day_folder) {
  return list_day(day_folder).indexes;
}

DayListing list_day(const fs::path& day_folder) {
  DayListing listing;
  std::vector<std::pair<int, fs::path>> found;
  std::error_code error;
  for (fs::directory_iterator it(day_folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Goes by the name alone; a directory with such a name is listed too, and read_index_file then
    // reports it as not a regular file.
    if (const int n = index_file_number(name); n > 0) found.emplace_back(n, it->path());
    std::error_code ignored;
    if (it->is_regular_file(ignored)) listing.files.insert(name);
  }
  // Sorts by number first, so index-10.csv follows index-9.csv, where sorting by name would put it
  // before index-2.csv.
  std::sort(found.begin(), found.end());
  for (auto& [n, path] : found) listing.indexes.push_back(std::move(path));
  // Also false when the folder could not be opened at all; what was listed before the error is
  // kept.
  listing.whole = !error;
  return listing;
}

IndexFileInfo read_index_file(const fs::path& path, const EachRow& each) {
  IndexParser parser(path);
  const std::string cannot = "无法读取文件 " + shown_path(path);
  auto failed = [&](std::string problem) {
    // Copies the info so far, so the count of rows already handed on survives a failed read.
    IndexFileInfo info = parser.info();
    info.status = IndexStatus::unreadable;
    info.problem = std::move(problem);
    return info;
  };
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || status.type() != fs::file_type::regular) {
    return failed(cannot + "（" + (error ? system_reason(error) : "它不是普通文件") + "）");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return failed(cannot);
  std::string piece(piece_bytes, '\0');
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read usually comes up short and fails the stream, yet its bytes count: a 100 KiB
    // file gives 65536 bytes, then 36864.
    parser.feed(std::string_view(piece.data(), static_cast<std::size_t>(in.gcount())), each);
  }
  // Tells a read error from the plain end of the file; finish is not called, so an unended row is
  // not handed on.
  if (in.bad()) return failed(cannot);
  parser.finish(each);
  return parser.info();
}

std::vector<std::string> run_days(const fs::path& archive_root) {
  std::vector<std::string> days;
  std::error_code error;
  for (fs::directory_iterator it(archive_root, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code ignored;  // a folder that cannot be looked at is passed over
    if (is_run_date(name) && it->is_directory(ignored)) days.push_back(name);
  }
  // A failure part way throws as well, so the caller never gets a partial list.
  if (error && error != std::errc::no_such_file_or_directory) {
    throw Failure("无法读取文件夹 " + shown_path(archive_root) + "（" + system_reason(error) +
                  "）");
  }
  // Fixed-width names sort as text in date order.
  std::sort(days.begin(), days.end());
  return days;
}

}  // namespace tieba
