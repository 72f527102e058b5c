/*
 * Ties one run's archive folder to its index, so that a picture whose copy fails also changes what
 * the index says later.
 */
#include "record/record.h"

#include "record/archive.h"

namespace tieba {

Record::Record(const std::filesystem::path& work_dir, const std::string& run_date,
               CodeIndex::Warn warn, std::shared_ptr<EarlierDays> earlier)
    : folder_(archive_folder(work_dir, run_date)),
      index_(work_dir, run_date, std::move(warn), std::move(earlier)) {}

void Record::archive(const std::string& name, std::string_view picture) {
  try {
    store_copy(folder_, name, picture);
  } catch (const CopyFailure& failure) {
    // Must come before the throw, which leaves the function.
    index_.note_lost_picture();
    throw Failure("无法存档图片 " + failure.copy() + "（" + failure.reason() + "）");
  }
}

}  // namespace tieba
