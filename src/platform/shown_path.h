// Paths in the program's messages, written as the system's users write
// them.
#pragma once

#include <filesystem>
#include <string>

namespace tieba {

// The path in UTF-8 with the system's own separator: `\` on Windows, `/`
// elsewhere.
std::string shown_path(const std::filesystem::path& path);

}  // namespace tieba
