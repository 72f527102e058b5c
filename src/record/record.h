// What the program keeps of the pictures it screened, under
// img_ewm/<run date>/: one archive copy of each picture that carries group
// invitations, and one row of the day's index for each invitation. The
// collector hands it every outcome; one Record serves the whole run.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "record/index.h"

namespace tieba {

class Record {
 public:
  // `earlier` holds the days read once (CodeIndex).
  Record(const std::filesystem::path& work_dir, const std::string& run_date, CodeIndex::Warn warn,
         std::shared_ptr<EarlierDays> earlier = nullptr);

  const std::filesystem::path& folder() const { return folder_; }

  // Writes the archive copy of a picture once, as `name` (store_copy), to
  // the end even when an interrupt comes meanwhile. Throws Failure when it
  // cannot be made, "无法存档图片 <copy>（<cause>）"; from then on the
  // index's warnings no longer say that the pictures are archived as always.
  void archive(const std::string& name, std::string_view picture);

  // Adds the row of one detection line to the day's index (CodeIndex::add).
  void add_row(const IndexRow& line) { index_.add(line); }

 private:
  std::filesystem::path folder_;
  CodeIndex index_;
};

}  // namespace tieba
