#include "platform/shown_path.h"

namespace tieba {

// string() would give the path in the Windows code page there; u8string()
// gives UTF-8 on every system.
std::string shown_path(const std::filesystem::path& path) {
  const std::u8string text = std::filesystem::path(path).make_preferred().u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace tieba
