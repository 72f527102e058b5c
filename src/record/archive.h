// The archive of invitation pictures: img_ewm/<run date>/<picture name>
// under the working folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace tieba {

// The archive folder of the run that began on `run_date`.
std::filesystem::path archive_folder(const std::filesystem::path& work_dir,
                                     const std::string& run_date);

// A copy that could not be made. what() says what failed and why, naming
// the file by the name it was to have, never its temporary name:
// "无法写入文件 ./img_ewm/index.html（磁盘已满，No space left on device）";
// reason() is the part in brackets, copy() the copy's path as shown.
class CopyFailure : public Failure {
 public:
  CopyFailure(const std::string& what, std::string reason, std::string copy)
      : Failure(what + "（" + reason + "）"), reason_(std::move(reason)), copy_(std::move(copy)) {}
  const std::string& reason() const { return reason_; }
  const std::string& copy() const { return copy_; }

 private:
  std::string reason_;
  std::string copy_;
};

// Writes `body` as folder/name, replacing a file of that name. The folder is
// created as needed; the bytes go to a temporary file beside the target,
// named for this process (temporary_beside), that is flushed to the disk and
// then renamed onto it, and the folder is flushed after the rename, so a copy
// under `name` is always whole, also after a power failure. A copy once begun
// is finished: it takes a moment and no waiting, and an interrupt meanwhile
// is left pending for the next wait. Throws CopyFailure when the folder or
// the file cannot be made or flushed; the temporary file is removed then,
// and when a second interrupt ends the program meanwhile.
void store_copy(const std::filesystem::path& folder, const std::string& name,
                std::string_view body);

}  // namespace tieba
