#include "record/index.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/errors.h"
#include "platform/interrupt.h"
#include "record/archive.h"
#include "record/index_reader.h"

namespace tieba {

namespace {

namespace fs = std::filesystem;

// Far more than a day of detections; a bigger file is not an index.
constexpr std::uintmax_t max_index_bytes = std::uintmax_t{64} << 20;
constexpr std::size_t invitation_column = 2;

// The index is written whole even when an interrupt is pending: the
// interrupt is left for the walk to take.
class NoInterrupts : public Interrupts {
 public:
  void throw_if_pending() override {}
};

std::string shown(const fs::path& path) { return path.generic_string(); }

// The bytes of `path`, nullopt when there is no such file.
std::optional<std::string> read_bytes(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  const std::string cannot = "无法读取文件 " + shown(path);
  if (error) throw Failure(cannot + "（" + error.message() + "）");
  if (status.type() != fs::file_type::regular) throw Failure(cannot + "（它不是普通文件）");
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) throw Failure(cannot + "（" + error.message() + "）");
  if (size > max_index_bytes) throw Failure(cannot + "（文件过大）");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in.is_open() || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
    throw Failure(cannot);
  }
  return bytes;
}

std::optional<std::size_t> find_column(const CsvRecord& header, std::string_view name) {
  const auto it = std::find(header.begin(), header.end(), name);
  if (it == header.end()) return std::nullopt;
  return static_cast<std::size_t>(it - header.begin());
}

// The index at `path`, its header first; a missing or empty file is an
// index without rows. Rows are made at least as wide as the header. Throws
// Failure when the file cannot be read or its first row names none of the
// columns (it is then no index, or its header was lost).
std::vector<CsvRecord> read_index(const fs::path& path) {
  const std::optional<std::string> bytes = read_bytes(path);
  std::vector<CsvRecord> table = bytes ? csv_records(*bytes) : std::vector<CsvRecord>{};
  if (table.empty()) return {CsvRecord(index_columns.begin(), index_columns.end())};
  CsvRecord& header = table.front();
  const bool ours = std::any_of(index_columns.begin(), index_columns.end(), [&](const auto& name) {
    return find_column(header, name).has_value();
  });
  if (!ours) throw Failure("文件 " + shown(path) + " 不是二维码索引（首行没有索引的列名）");
  for (const std::string_view name : index_columns) {
    if (!find_column(header, name)) header.emplace_back(name);
  }
  for (CsvRecord& row : table) row.resize(std::max(row.size(), header.size()));
  return table;
}

}  // namespace

CsvRecord index_row(const Detection& detection, const std::string& earlier) {
  return {format_date_time(detection.found),
          detection.file,
          detection.invitation,
          detection.thread,
          detection.post_date,
          latest_expiry(detection.post_date),
          detection.picture,
          earlier};
}

CodeIndex::CodeIndex(fs::path work_dir, std::string run_date, Warn warn)
    : work_dir_(std::move(work_dir)), run_date_(std::move(run_date)), warn_(std::move(warn)) {}

void CodeIndex::add(const Detection& detection) {
  if (!earlier_days_) read_earlier_days();
  const fs::path folder = archive_folder(work_dir_, run_date_);
  try {
    std::vector<CsvRecord> table = read_index(folder / index_name);
    const CsvRecord& header = table.front();
    const std::size_t invitations = *find_column(header, index_columns[invitation_column]);
    const CsvRecord ours =
        index_row(detection, earlier_finding(table, invitations, detection.invitation));
    CsvRecord row(header.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
      row[*find_column(header, index_columns[i])] = ours[i];
    }
    table.push_back(std::move(row));
    NoInterrupts no_interrupts;
    store_copy(folder, index_name, csv_text(table), no_interrupts);
  } catch (const std::exception& error) {
    warn_(error.what());
  }
}

void CodeIndex::read_earlier_days() {
  earlier_days_.emplace();
  const fs::path archive_root = archive_folder(work_dir_, run_date_).parent_path();
  std::vector<std::string> days;
  try {
    days = run_days(archive_root);
  } catch (const std::exception& error) {
    warn_(error.what());
  }
  days.erase(std::lower_bound(days.begin(), days.end(), run_date_), days.end());
  for (const std::string& day : days) {
    try {
      const std::vector<CsvRecord> table = read_index(archive_folder(work_dir_, day) / index_name);
      const std::size_t column = *find_column(table.front(), index_columns[invitation_column]);
      for (std::size_t row = 1; row < table.size(); ++row) {
        earlier_days_->emplace(table[row][column], day);  // the first row of a text stays
      }
    } catch (const std::exception& error) {
      warn_(error.what());
    }
  }
}

std::string CodeIndex::earlier_finding(const std::vector<CsvRecord>& today, std::size_t invitations,
                                       const std::string& invitation) const {
  const auto earlier = earlier_days_->find(invitation);
  if (earlier != earlier_days_->end()) return earlier->second;
  for (std::size_t row = 1; row < today.size(); ++row) {
    if (today[row][invitations] == invitation) return run_date_;
  }
  return "";
}

}  // namespace tieba
