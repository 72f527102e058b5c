// The archive of invitation pictures: img_ewm/<run date>/<picture name>
// under the working folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/interrupt.h"

namespace tieba {

// The archive folder of the run that began on `run_date`.
std::filesystem::path archive_folder(const std::filesystem::path& work_dir,
                                     const std::string& run_date);

// Writes `body` as folder/name, replacing a file of that name. The folder is
// created as needed; the bytes go to a temporary file beside the target that
// is then renamed onto it, so a copy under `name` is always whole. Throws
// Failure when the folder or the file cannot be made, and Interrupted when
// `interrupts` has one pending before the rename; the temporary file is
// removed on either.
void store_copy(const std::filesystem::path& folder, const std::string& name, std::string_view body,
                Interrupts& interrupts);

}  // namespace tieba
