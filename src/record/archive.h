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
// created as needed; the bytes go to a temporary file beside the target,
// named for this process (temporary_beside), that is flushed to the disk and
// then renamed onto it, and the folder is flushed
// after the rename, so a copy under `name` is always whole, also after a
// power failure. Throws Failure when the folder or the file cannot be made or
// flushed, and Interrupted when `interrupts` has one pending before the
// rename; the temporary file is removed on either, and when a second
// interrupt ends the program meanwhile.
void store_copy(const std::filesystem::path& folder, const std::string& name, std::string_view body,
                Interrupts& interrupts);

}  // namespace tieba
