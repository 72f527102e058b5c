/*
 * Names temporary files after the process that writes them, and later reads the id back from such
 * names to clear out what dead runs left. The parser has to follow the format that
 * temporary_beside writes, or leftovers would no longer be recognised.
 */
#include "platform/files.h"

#include <chrono>
#include <optional>
#include <string>

namespace tieba {

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::minutes stale_after{10};

// The process id in a name of temporary_beside: ".<name>.<id>.part".
std::optional<unsigned long> temporary_owner(std::string_view name) {
  constexpr std::string_view suffix = ".part";
  if (!name.starts_with('.') || !name.ends_with(suffix)) return std::nullopt;
  name.remove_suffix(suffix.size());
  // The last dot is the one before the id, so dots in the file's own name do no harm:
  // ".a.jpg.4321" gives 4321. An index below 2 would leave that name empty.
  const std::size_t dot = name.rfind('.');
  if (dot == name.npos || dot < 2) return std::nullopt;
  const std::string_view digits = name.substr(dot + 1);
  if (digits.empty() || digits.size() > 10 || digits[0] == '0') return std::nullopt;
  unsigned long id = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + static_cast<unsigned long>(c - '0');
  }
  return id;
}

}  // namespace

std::filesystem::path temporary_beside(const std::filesystem::path& target) {
  std::string name = ".";
  name += target.filename().string();
  name += '.';
  name += std::to_string(current_process_id());
  name += ".part";
  return target.parent_path() / name;
}

void remove_stale_temporaries(const fs::path& folder) {
  const fs::file_time_type now = fs::file_time_type::clock::now();
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::optional<unsigned long> owner = temporary_owner(it->path().filename().string());
    if (!owner || *owner == current_process_id()) continue;
    // A separate code, so that trouble with one file skips that file and doesn't end the loop.
    std::error_code failed;
    if (!it->is_regular_file(failed) || failed) continue;
    const fs::file_time_type written = fs::last_write_time(it->path(), failed);
    // A write time ahead of this clock gives a negative age, which also counts as recent and keeps
    // the file.
    if (failed || now - written < stale_after || !process_gone(*owner)) continue;
    fs::remove(it->path(), failed);
  }
}

}  // namespace tieba
