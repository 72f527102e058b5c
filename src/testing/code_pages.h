// Day folders of archived codes, for tests and benchmarks of the page of
// codes: indexes as the program writes them, and the archive copies they
// name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace tieba::testing {

struct IndexedCode {
  std::string invitation{};
  std::string thread{};
  std::string post_date{};
  std::string file{};   // the archive copy; empty: none written
  std::string title{};  // the thread's title
  std::string group_name{};
  std::string card_expiry{};
  std::string forum{};
};

// Writes img_ewm/<day>/index.csv under `work_dir` with a row for each code,
// in order, and a small file for each archive copy named.
void write_day(const std::filesystem::path& work_dir, const std::string& day,
               const std::vector<IndexedCode>& codes);

// The eight days up to `today` with codes of every kind a card shows: one
// seen on two days in two threads, texts in Chinese, with an emoji, made of
// markup, a thread address that is no web address, a deleted archive copy,
// codes on their last days, an expired code posted again, a code whose card
// names its group and the day it works until, one whose card says it has
// expired, and a day whose index a spreadsheet saved again in GBK.
void write_sample_days(const std::filesystem::path& work_dir, Date today);
// The texts of the sample's codes still valid on `today`, as the page
// orders them.
std::vector<std::string> sample_valid_codes();

}  // namespace tieba::testing
