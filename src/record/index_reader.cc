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
#include "platform/utf8.h"
#include "record/csv.h"
#include "record/index_format.h"

namespace tieba {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t piece_bytes = std::size_t{64} << 10;
constexpr std::string_view replacement = "\xEF\xBF\xBD";
// The longest GBK (GB18030) sequence, less one: what may be cut off at the
// end of a piece.
constexpr std::size_t max_cut = 3;

std::string shown(const fs::path& path) { return path.generic_string(); }

// "dddd-dd-dd", as the collector names its folders.
bool is_run_date(std::string_view name) {
  if (name.size() != 10) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool hyphen = i == 4 || i == 7;
    if (hyphen ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}

// Valid UTF-8 up to a sequence that the end of the piece may have cut off.
bool utf8_so_far(std::string_view piece) {
  std::size_t lead = piece.size();
  while (lead > 0 && piece.size() - lead < max_cut &&
         (static_cast<unsigned char>(piece[lead - 1]) & 0xC0) == 0x80) {
    --lead;
  }
  if (lead > 0 && static_cast<unsigned char>(piece[lead - 1]) >= 0xC0) --lead;
  return is_valid_utf8(piece.substr(0, lead)) || is_valid_utf8(piece);
}

// The file's bytes as UTF-8 text, piece by piece; the encoding is told from
// the first piece.
class TextDecoder {
 public:
  // False when the file is GBK and the system cannot convert it.
  bool start(std::string_view& first, std::string& encoding) {
    while (first.starts_with(byte_order_mark)) {
      first.remove_prefix(byte_order_mark.size());
      marked_ = true;
    }
    if (marked_ || utf8_so_far(first)) {
      encoding = "UTF-8";
      return true;
    }
    encoding = "GBK";
    gbk_ = CharsetDecoder::open("GBK");
    return gbk_ != nullptr;
  }

  std::string_view text(std::string_view piece, bool last) {
    if (!gbk_) return piece;
    std::string in = std::move(carry_);
    in.append(piece);
    out_.clear();
    std::size_t at = 0;
    for (;;) {
      at += gbk_->convert_prefix(std::string_view(in).substr(at), out_);
      if (at == in.size() || (!last && in.size() - at <= max_cut)) break;
      out_ += replacement;
      gbk_->reset();
      ++at;
    }
    carry_ = in.substr(at);
    return out_;
  }

 private:
  bool marked_ = false;
  std::unique_ptr<CharsetDecoder> gbk_;
  std::string carry_;
  std::string out_;
};

// Rows by the column names of the first record.
class RowMaker {
 public:
  // False when the header names none of the columns.
  bool header(const CsvRecord& record) {
    bool any = false;
    for (std::size_t i = 0; i < index_columns.size(); ++i) {
      const auto it = std::find(record.begin(), record.end(), index_columns[i]);
      columns_[i] =
          it == record.end() ? std::nullopt : std::optional<std::size_t>(it - record.begin());
      any = any || columns_[i].has_value();
    }
    return any;
  }

  IndexRow row(CsvRecord& record) const {
    IndexRow row;
    std::string* const fields[] = {&row.found,     &row.file,   &row.invitation, &row.thread,
                                   &row.post_date, &row.expiry, &row.picture,    &row.earlier};
    for (std::size_t i = 0; i < index_columns.size(); ++i) {
      if (columns_[i] && *columns_[i] < record.size()) *fields[i] = std::move(record[*columns_[i]]);
    }
    return row;
  }

 private:
  std::array<std::optional<std::size_t>, index_columns.size()> columns_;
};

// Reads the file's records into rows; sets the status on a failure.
class IndexFileReader {
 public:
  IndexFileReader(IndexFileInfo& info, const std::function<void(IndexRow&)>& each)
      : info_(info), each_(each) {}

  void read(std::ifstream& in) {
    std::string piece(piece_bytes, '\0');
    bool first = true;
    while (!stopped_) {
      in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
      const std::size_t got = static_cast<std::size_t>(in.gcount());
      const bool last = got < piece.size();
      if (last && in.bad()) return fail("无法读取文件 " + shown(info_.path));
      std::string_view bytes(piece.data(), got);
      if (std::exchange(first, false) && !decoder_.start(bytes, info_.encoding)) {
        return fail("无法读取文件 " + shown(info_.path) + "（系统不能转换 GBK）");
      }
      csv_.feed(decoder_.text(bytes, last), take_);
      if (last) break;
    }
    if (!stopped_) csv_.finish(take_);
  }

 private:
  void fail(std::string problem) {
    info_.status = IndexStatus::unreadable;
    info_.problem = std::move(problem);
  }

  void take(CsvRecord& record) {
    if (stopped_) return;
    if (!header_seen_) {
      header_seen_ = true;
      if (rows_.header(record)) return;
      info_.status = IndexStatus::not_an_index;
      info_.problem = "文件 " + shown(info_.path) + " 不是二维码索引（首行没有索引的列名）";
      stopped_ = true;
      return;
    }
    IndexRow row = rows_.row(record);
    ++info_.rows;
    each_(row);
  }

  IndexFileInfo& info_;
  const std::function<void(IndexRow&)>& each_;
  TextDecoder decoder_;
  CsvReader csv_;
  RowMaker rows_;
  bool header_seen_ = false;
  bool stopped_ = false;
  const CsvReader::Each take_ = [this](CsvRecord& record) { take(record); };
};

}  // namespace

std::vector<fs::path> day_index_files(const fs::path& day_folder) {
  std::vector<std::pair<int, fs::path>> found;
  std::error_code error;
  for (fs::directory_iterator it(day_folder, error), end; !error && it != end;
       it.increment(error)) {
    const int n = index_file_number(it->path().filename().string());
    if (n > 0) found.emplace_back(n, it->path());
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> paths;
  for (auto& [n, path] : found) paths.push_back(std::move(path));
  return paths;
}

IndexFileInfo read_index_file(const fs::path& path,
                              const std::function<void(IndexRow& row)>& each) {
  IndexFileInfo info;
  info.path = path;
  const std::string cannot = "无法读取文件 " + shown(path);
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || status.type() != fs::file_type::regular) {
    info.status = IndexStatus::unreadable;
    info.problem = cannot + "（" + (error ? error.message() : "它不是普通文件") + "）";
    return info;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    info.status = IndexStatus::unreadable;
    info.problem = cannot;
    return info;
  }
  IndexFileReader(info, each).read(in);
  return info;
}

std::vector<IndexFile> read_day_indexes(const fs::path& day_folder) {
  std::vector<IndexFile> files;
  for (const fs::path& path : day_index_files(day_folder)) {
    IndexFile file;
    file.info =
        read_index_file(path, [&file](IndexRow& row) { file.rows.push_back(std::move(row)); });
    files.push_back(std::move(file));
  }
  return files;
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
  if (error && error != std::errc::no_such_file_or_directory) {
    throw Failure("无法读取文件夹 " + shown(archive_root) + "（" + error.message() + "）");
  }
  std::sort(days.begin(), days.end());
  return days;
}

}  // namespace tieba
