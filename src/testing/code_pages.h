// Day folders of archived codes, for tests and benchmarks of the page of
// codes: indexes as the program writes them, and the archive copies they
// name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tieba::testing {

struct IndexedCode {
  std::string invitation;
  std::string thread;
  std::string post_date;
  std::string file;  // the archive copy; empty: none written
};

// Writes img_ewm/<day>/index.csv under `work_dir` with a row for each code,
// in order, and a small file for each archive copy named.
void write_day(const std::filesystem::path& work_dir, const std::string& day,
               const std::vector<IndexedCode>& codes);

// A few days up to 2026-12-18 with codes of every kind a card shows: one
// seen on two days in two threads, texts in Chinese, with an emoji, made of
// markup, a thread address that is no web address, a deleted archive copy,
// codes on their last days, and an expired code posted again.
inline constexpr char kSampleToday[] = "2026-12-18";
void write_sample_days(const std::filesystem::path& work_dir);
// The texts of the sample's valid codes, as the page orders them.
std::vector<std::string> sample_valid_codes();

}  // namespace tieba::testing
