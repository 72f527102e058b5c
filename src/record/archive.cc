#include "record/archive.h"

#include <system_error>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shown_path.h"

namespace tieba {

namespace {

void make_folder(const std::filesystem::path& folder, const std::filesystem::path& target) {
  const std::error_code error = create_folders(folder);
  if (error || !std::filesystem::is_directory(folder)) {
    throw CopyFailure("无法创建文件夹 " + shown_path(folder),
                      error ? system_reason(error) : "同名的文件挡住了它", shown_path(target));
  }
}

// Writes the bytes of `target` to `temporary`.
void write_file(const std::filesystem::path& temporary, const std::filesystem::path& target,
                std::string_view body) {
  if (std::error_code error = write_file_synced(temporary, body)) {
    throw CopyFailure("无法写入文件 " + shown_path(target), system_reason(error),
                      shown_path(target));
  }
}

void rename_onto(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) error = sync_folder(to.parent_path());
  if (error)
    throw CopyFailure("无法保存文件 " + shown_path(to), system_reason(error), shown_path(to));
}

}  // namespace

std::filesystem::path archive_folder(const std::filesystem::path& work_dir,
                                     const std::string& run_date) {
  return work_dir / "img_ewm" / run_date;
}

void store_copy(const std::filesystem::path& folder, const std::string& name,
                std::string_view body) {
  make_folder(folder, folder / name);
  // As leveldb does: the bytes reach the disk before the rename, and the
  // rename before the copy counts as made.
  TemporaryFile temporary(temporary_beside(folder / name));
  write_file(temporary.path(), folder / name, body);
  rename_onto(temporary.path(), folder / name);
}

}  // namespace tieba
