/*
 * Ties one work folder and run date to both the archive folder and the index, so a run's pictures
 * and rows are kept under the same date.
 */
#include "record/record.h"

#include "record/archive.h"

namespace tieba {

Record::Record(const std::filesystem::path& work_dir, const std::string& run_date,
               CodeIndex::Warn warn, std::shared_ptr<EarlierDays> earlier)
    : folder_(archive_folder(work_dir, run_date)),
      index_(work_dir, run_date, std::move(warn), std::move(earlier)) {}

void Record::archive(const std::string& name, std::string_view picture, Interrupts& interrupts) {
  store_copy(folder_, name, picture, interrupts);
}

}  // namespace tieba
