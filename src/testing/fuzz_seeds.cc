/*
 * Fills empty corpus folders with seeds, so a folder filled by one run is left alone by the next.
 */
#include "testing/fuzz_seeds.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace tieba::testing {

void seed_empty_corpora(int argc, char** argv, const std::function<Seeds()>& make) {
  namespace fs = std::filesystem;
  std::optional<Seeds> seeds;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    const fs::path folder = argv[i];
    // Options are skipped, and a path that is missing or can't be read counts as no empty folder
    // instead of throwing.
    if (argv[i][0] == '-' || !fs::is_directory(folder, error) || !fs::is_empty(folder, error)) {
      continue;
    }
    if (!seeds) seeds = make();
    for (const auto& [name, body] : *seeds) std::ofstream(folder / name, std::ios::binary) << body;
  }
}

}  // namespace tieba::testing
