#include "record/index.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shown_path.h"
#include "platform/utf8.h"
#include "record/archive.h"
#include "record/index_reader.h"
#include "record/shown_text.h"

namespace tieba {

namespace {

namespace fs = std::filesystem;

// How many bytes at each end of what was read are checked again before a
// file is read on: other bytes there mean the file was replaced.
constexpr std::size_t check_bytes = 64;
constexpr std::size_t piece_bytes = std::size_t{64} << 10;

using ReadAt =
    std::function<std::error_code(std::uintmax_t offset, std::size_t length, std::string& out)>;

ReadAt reader_of(const LockedFile& locked) {
  return [&locked](std::uintmax_t offset, std::size_t length, std::string& out) {
    return locked.read_at(offset, length, out);
  };
}

}  // namespace

// What this run has read of one index file of the day.
struct CodeIndex::Followed {
  explicit Followed(fs::path path) : parser(std::move(path)) {}

  IndexParser parser;
  std::uintmax_t offset = 0;
  std::string head;  // the first bytes read
  std::string tail;  // the last bytes read

  // offset counts exactly the bytes the parser was fed. head stops growing at check_bytes while
  // tail slides along: pieces of 40 and then 100 bytes leave the first 40 plus 24 more in head,
  // and the last 64 in tail.
  void take(std::string_view bytes, const EachRow& each) {
    parser.feed(bytes, each);
    offset += bytes.size();
    if (head.size() < check_bytes) head.append(bytes.substr(0, check_bytes - head.size()));
    tail.append(bytes);
    if (tail.size() > check_bytes) tail.erase(0, tail.size() - check_bytes);
  }

  // After 1000 bytes read, this compares bytes 0 to 63 and 936 to 999 with what was kept. A file
  // now shorter than offset counts as replaced, and so does one whose bytes cannot be read back.
  bool unchanged(std::uintmax_t size, const ReadAt& read) const {
    if (offset == 0) return true;
    if (offset > size) return false;
    std::string bytes;
    if (read(0, head.size(), bytes) || bytes != head) return false;
    return !read(offset - tail.size(), tail.size(), bytes) && bytes == tail;
  }

  // Reads on to `size`, from the start when the file was replaced.
  std::error_code catch_up(std::uintmax_t size, const ReadAt& read, const EachRow& each) {
    if (!unchanged(size, read)) *this = Followed(parser.info().path);
    std::string piece;
    while (offset < size) {
      const std::size_t length =
          static_cast<std::size_t>(std::min<std::uintmax_t>(piece_bytes, size - offset));
      if (std::error_code error = read(offset, length, piece)) return error;
      // A file cut short since its size was taken yields nothing; without this the loop would not
      // end.
      if (piece.empty()) break;
      take(piece, each);
    }
    return {};
  }

  // The bytes from where the unended record at the end begins to `size`,
  // when the file is the program's own but for them and they hold no line
  // break and no whole row (last_row_whole): half a row, as a run that was
  // killed or ran out of disk leaves it; or all of a file that holds the
  // start of the header and no more.
  // Nullopt otherwise; a line break there is a hand edit, such as a quote
  // that opens a field and is never closed.
  std::optional<std::string> torn_tail(std::uintmax_t size, const ReadAt& read) const {
    const std::string header = std::string(byte_order_mark) + csv_line(index_header());
    const bool in_header = size < header.size() && header.starts_with(head);
    if (!in_header && (!parser.own_form() || parser.at_record_start() || parser.last_row_whole())) {
      return std::nullopt;
    }
    std::string tail;
    const std::uintmax_t start = in_header ? 0 : parser.record_start();
    // Longer than any row the readers take, even with every quote doubled:
    // no row of the program's.
    if (size - start > 2 * CsvReader::max_record_bytes + CsvReader::max_fields * 3) {
      return std::nullopt;
    }
    if (read(start, static_cast<std::size_t>(size - start), tail) || start + tail.size() != size) {
      return std::nullopt;
    }
    const bool torn =
        in_header ? header.starts_with(tail) : tail.find_first_of("\r\n") == tail.npos;
    return torn ? std::optional<std::string>(std::move(tail)) : std::nullopt;
  }

  // Why the run cannot add to the file as its own; empty when it can.
  std::string why_not_own() const {
    const IndexFileInfo& info = parser.info();
    if (info.status != IndexStatus::read) return info.problem;
    if (!parser.at_record_start() && !parser.last_row_whole()) {
      return "最后一行没有结束，或有引号没有闭合";
    }
    if (info.encoding != "UTF-8")
      return "它是 " + info.encoding + " 编码，可能被 Excel 或 WPS 另存过";
    if (!parser.valid_utf8()) return "其中有不是 UTF-8 的字节";
    if (!parser.columns()) return "首行缺少索引的列名";
    return "";
  }
};

IndexRow written_row(IndexRow line, const std::string& earlier, const std::string& expiry) {
  line.thread = percent_encode_non_utf8(line.thread);
  line.picture = percent_encode_non_utf8(line.picture);
  // Free texts as the page shows them: a bidi override or an invisible
  // character in a spreadsheet cell would turn or hide the text around it.
  for (std::string* text : {&line.title, &line.group_name, &line.forum}) {
    *text = shown_plain(replace_invalid_utf8(*text));
  }
  line.earlier = earlier;
  line.expiry = expiry;
  return line;
}

CodeIndex::CodeIndex(fs::path work_dir, std::string run_date, Warn warn,
                     std::shared_ptr<EarlierDays> earlier)
    : work_dir_(std::move(work_dir)),
      run_date_(std::move(run_date)),
      warn_(std::move(warn)),
      earlier_(std::move(earlier)) {
  if (!earlier_) {
    const std::optional<Date> day = post_day(run_date_);
    earlier_ = day ? EarlierDays::before_run(folder().parent_path(), *day)
                   : std::make_shared<EarlierDays>(folder().parent_path(), "");
  }
}
CodeIndex::~CodeIndex() = default;
CodeIndex::CodeIndex(CodeIndex&&) noexcept = default;

fs::path CodeIndex::folder() const { return archive_folder(work_dir_, run_date_); }
fs::path CodeIndex::file(int number) const { return folder() / index_file_name(number); }

EachRow CodeIndex::history_rows() {
  return [this](IndexRow& row) { history_.add(run_date_, row); };
}

void CodeIndex::warn_once(const std::string& sentence) {
  if (told_.insert(sentence).second) warn_(sentence);
}

// The pictures are said to be archived as always only while none was lost.
void CodeIndex::warn_incomplete(const std::string& problem) {
  if (!told_.insert(problem).second) return;
  warn_(problem +
        (pictures_lost_ ? "，二维码索引可能不全。" : "，二维码索引可能不全；图片照常存档。"));
}

CodeIndex::Followed& CodeIndex::followed(int number) {
  std::unique_ptr<Followed>& slot = files_[number];
  if (!slot) slot = std::make_unique<Followed>(file(number));
  last_seen_ = std::max(last_seen_, number);
  return *slot;
}

void CodeIndex::add(const IndexRow& line) {
  if (!earlier_read_) read_earlier_days();
  const std::error_code error = create_folders(folder());
  if (error || !fs::is_directory(folder())) {
    const std::string why = error ? system_reason(error) : "同名的文件挡住了它";
    return warn_incomplete("无法创建文件夹 " + shown_path(folder()) + "（" + why + "）");
  }
  follow_others();
  for (std::string why_not; !add_to(target_, line, why_not); why_not.clear()) {
    if (target_ == max_index_files) {
      return warn_incomplete("文件 " + shown_path(file(target_)) + " 不能续写（" + why_not + "）");
    }
    ++target_;
    warn_once("文件 " + shown_path(file(target_ - 1)) + " 不能续写（" + why_not +
              "），本次运行的二维码索引写入 " + shown_path(file(target_)));
  }
  // Records of the day's files past the reader's bounds.
  for (const auto& [number, known] : files_) {
    const IndexFileInfo& info = known->parser.info();
    if (info.status == IndexStatus::read && !info.problem.empty()) {
      warn_incomplete(info.problem);
    }
  }
}

void CodeIndex::read_earlier_days() {
  earlier_read_ = true;
  const fs::path root = folder().parent_path();
  // The page's and the archive copies' temporary files of runs killed
  // before they could remove them.
  remove_stale_temporaries(root);
  remove_stale_temporaries(folder());
  for (const std::string& problem : earlier_->problems()) warn_incomplete(problem);
  try {
    fold_days(root, earlier_->until(), run_date_, history_,
              [this](const IndexFileInfo& info) { warn_incomplete(info.problem); });
  } catch (const std::exception& error) {
    warn_incomplete(error.what());
  }
  for (const fs::path& path : day_index_files(folder())) {
    followed(index_file_number(path.filename().string()));
  }
}

// The day's files that this run does not add to, as other runs or people
// left them; read without the lock, a row cut off at the end is read when
// it is whole. The files are those the folder listing held at the first
// row, and those that runs add next: a run that cannot add to a file goes
// on to the one after it.
void CodeIndex::follow_others() {
  const EachRow each = history_rows();
  std::vector<int> numbers;
  for (const auto& [number, known] : files_) numbers.push_back(number);
  const int next = std::max(last_seen_, target_) + 1;
  if (next <= max_index_files && !files_.contains(next)) numbers.push_back(next);
  for (const int number : numbers) {
    if (number == target_) continue;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file(number), error);
    if (error) continue;
    Followed& known = followed(number);
    if (size == known.offset) continue;
    std::ifstream in(file(number), std::ios::binary);
    const ReadAt read = [&in](std::uintmax_t offset, std::size_t length, std::string& out) {
      in.clear();
      in.seekg(static_cast<std::streamoff>(offset));
      out.resize(length);
      in.read(out.data(), static_cast<std::streamsize>(length));
      out.resize(static_cast<std::size_t>(in.gcount()));
      return in.bad() ? std::make_error_code(std::errc::io_error) : std::error_code{};
    };
    if (in.is_open()) known.catch_up(size, read, each);
  }
}

// False, with the reason, when the file is not the run's to add to.
bool CodeIndex::add_to(int number, const IndexRow& line, std::string& why_not) {
  const fs::path path = file(number);
  std::error_code error;
  const bool existed = fs::exists(path, error);
  LockedFile locked(path, error);
  if (error) {
    if (existed) {
      why_not = "无法打开：" + system_reason(error);
      return false;
    }
    warn_incomplete("无法写入文件 " + shown_path(path) + "（" + system_reason(error) + "）");
    return true;
  }
  if (locked.lock_refused()) {
    warn_once("文件 " + shown_path(path) + " 无法加锁（" + system_reason(locked.lock_refused()) +
              "），本次运行不加锁续写；请不要同时运行两个本程序。");
  }
  std::uintmax_t size = 0;
  Followed& known = followed(number);
  const EachRow each = history_rows();
  const ReadAt read = reader_of(locked);
  if ((error = locked.size(size)) || (error = known.catch_up(size, read, each))) {
    why_not = "无法读取：" + system_reason(error);
    return false;
  }
  if (size > 0) set_aside(locked, number, size);  // half a row at the end goes first
  std::string bytes;
  if (size == 0) {
    known = Followed(path);
    bytes = std::string(byte_order_mark) + csv_line(index_header());
  } else if (why_not = known.why_not_own(); !why_not.empty()) {
    known.parser.pending_row(each);  // no row of ours will end it
    return false;
  } else if (!known.parser.at_record_start()) {
    known.parser.pending_row(each);  // a last row whole but for its line end, known now
    bytes = "\r\n";
  }
  bytes +=
      csv_line(index_record(row_for(line), size == 0 ? written_places() : *known.parser.columns()));
  if ((error = locked.append(bytes))) {
    warn_incomplete("无法写入文件 " + shown_path(path) + "（" + system_reason(error) + "）");
    return true;
  }
  known.take(bytes, each);
  return true;
}

// Sets aside half a row at the end of index file `number` (torn_tail), said
// once, so that the run goes on adding to the file; false when there is
// none or it cannot be set aside, the file as it was.
bool CodeIndex::set_aside(LockedFile& locked, int number, std::uintmax_t& size) {
  Followed& known = followed(number);
  const ReadAt read = reader_of(locked);
  const std::optional<std::string> tail = known.torn_tail(size, read);
  if (!tail) return false;
  const std::uintmax_t start = size - tail->size();
  const fs::path aside = folder() / (index_file_name(number) + ".torn-" + std::to_string(start) +
                                     "-" + std::to_string(current_process_id()) + ".txt");
  std::error_code error = write_file_synced(aside, *tail);
  if (!error) error = sync_folder(folder());
  if (!error) error = locked.cut(start);
  if (error) {
    warn_once("无法把文件 " + shown_path(file(number)) + " 末尾没写完的半行另存为 " +
              shown_path(aside) + "（" + system_reason(error) + "）");
    return false;
  }
  warn_once("文件 " + shown_path(file(number)) +
            " 的最后一行没有写完（上次运行被中断，或磁盘已满），已把这 " +
            std::to_string(tail->size()) + " 字节移到 " + shown_path(aside));
  size = start;
  known = Followed(known.parser.info().path);
  return !known.catch_up(size, read, history_rows());
}

// The expiry counts from the earlier of this line's post date and the one on record. With
// 2026-12-17 on the line and 2026-12-10 on record, it is 2026-12-17; with neither, it stays empty.
IndexRow CodeIndex::row_for(const IndexRow& line) const {
  const std::optional<CodeSighting> known = find_in(earlier_->history(), history_, line.invitation);
  std::optional<Date> earliest = counted_post_day(run_date_, line.post_date);
  if (known && known->earliest_post &&
      (!earliest || earlier_date(*known->earliest_post, *earliest))) {
    earliest = known->earliest_post;
  }
  return written_row(line, known ? format_date(known->first_day) : "",
                     earliest ? format_date(latest_expiry(*earliest)) : "");
}

}  // namespace tieba
