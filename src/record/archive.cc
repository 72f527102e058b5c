#include "record/archive.h"

#include <system_error>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shown_path.h"

namespace tieba {

namespace {

void make_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder)) {
    const std::string why = error ? system_reason(error) : "同名的文件挡住了它";
    throw Failure("无法创建文件夹 " + shown_path(folder) + "（" + why + "）");
  }
}

void write_file(const std::filesystem::path& path, std::string_view body) {
  if (std::error_code error = write_file_synced(path, body)) {
    throw Failure("无法写入文件 " + shown_path(path) + "（" + system_reason(error) + "）");
  }
}

void rename_onto(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (error) {
    throw Failure("无法把 " + shown_path(from) + " 改名为 " + shown_path(to) + "（" +
                  system_reason(error) + "）");
  }
  if ((error = sync_folder(to.parent_path()))) {
    throw Failure("无法保存文件 " + shown_path(to) + "（" + system_reason(error) + "）");
  }
}

}  // namespace

std::filesystem::path archive_folder(const std::filesystem::path& work_dir,
                                     const std::string& run_date) {
  return work_dir / "img_ewm" / run_date;
}

void store_copy(const std::filesystem::path& folder, const std::string& name, std::string_view body,
                Interrupts& interrupts) {
  make_folder(folder);
  // As leveldb does: the bytes reach the disk before the rename, and the
  // rename before the copy counts as made.
  TemporaryFile temporary(temporary_beside(folder / name));
  write_file(temporary.path(), body);
  interrupts.throw_if_pending();
  rename_onto(temporary.path(), folder / name);
}

}  // namespace tieba
