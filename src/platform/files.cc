#include "platform/files.h"

#include <string>

namespace tieba {

std::filesystem::path temporary_beside(const std::filesystem::path& target) {
  std::string name = ".";
  name += target.filename().string();
  name += '.';
  name += std::to_string(current_process_id());
  name += ".part";
  return target.parent_path() / name;
}

}  // namespace tieba
