/*
 * Stores a picture in two steps, so that a reader of the folder never meets a half-written copy
 * under the final name. The body is first written to a dot-named neighbour, then renamed over the
 * target; any exception on the way removes the neighbour and travels on to the caller.
 */
#include "screen/archive.h"

#include <fstream>
#include <system_error>

#include "platform/errors.h"

namespace tieba {

namespace {

std::string shown(const std::filesystem::path& path) { return path.generic_string(); }

// An existing folder is no error. The second check catches a path that is not a folder although no
// error code was set, and then gives its own reason.
void make_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder)) {
    const std::string why = error ? error.message() : "同名的文件挡住了它";
    throw Failure("无法创建文件夹 " + shown(folder) + "（" + why + "）");
  }
}

void write_file(const std::filesystem::path& path, std::string_view body) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  // Closing flushes the buffer, so a write that fails only then still shows in the stream state
  // tested next.
  out.close();
  if (!out) throw Failure("无法写入文件 " + shown(path));
}

void rename_onto(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (error) throw Failure("无法保存文件 " + shown(to) + "（" + error.message() + "）");
}

}  // namespace

std::filesystem::path archive_folder(const std::filesystem::path& work_dir,
                                     const std::string& run_date) {
  return work_dir / "img_ewm" / run_date;
}

void store_copy(const std::filesystem::path& folder, const std::string& name, std::string_view body,
                Interrupts& interrupts) {
  make_folder(folder);
  const std::filesystem::path target = folder / name;
  const std::filesystem::path temporary = folder / ("." + name + ".part");
  try {
    write_file(temporary, body);
    // Checked after the slow write and before the rename, the last moment at which the target is
    // still untouched.
    interrupts.throw_if_pending();
    rename_onto(temporary, target);
  } catch (...) {
    // The overload with an error code does not throw when removal fails, so the original exception
    // is the one rethrown.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
}

}  // namespace tieba
