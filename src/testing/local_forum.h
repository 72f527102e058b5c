// The forum that the executable tests walk, served by a FixtureServer on
// ports 443 and 80 inside a private network: the notice with an
// announcement; a list page with a recent thread (a group's card, JPEG, a PNG
// whose code has another address, a missing picture) and an old one; a
// second list page that asks for verification.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/fixture_server.h"
#include "testing/process.h"

namespace tieba::testing {

// The local date `days` before today, "%Y-%m-%d", as the program writes it.
std::string local_date_before(int days);
// The local date and time, "%Y-%m-%d %H:%M:%S", as the index writes it.
std::string local_time_now();

// The notice file's route.
Route notice_route(const std::string& text);

// A run that cannot reach the notice: an empty answer, a walk of no pages,
// then end of input. Checks its dialogue, whose paths are written with
// `separator` (`\` by the Windows build), and the warning on standard error.
inline constexpr char kOfflineInput[] = "\n2\n互粉\n0\n";
void check_offline_run(const ProcessResult& run, char separator = '/');

class LocalForum {
 public:
  LocalForum();

  static constexpr char kInput[] = "互粉\n3\n";  // what the user types
  std::vector<Route> routes() const;

  // Checks that `work_dir` holds exactly the archive with one byte-identical
  // copy of the invitation, named as the program names it, the index, and
  // the page of codes with one card; returns the name.
  std::string check_archive(const std::filesystem::path& work_dir) const;
  // Checks the index byte for byte: one row for the archived picture, found
  // between the local times `started` and `ended`.
  void check_index(const std::filesystem::path& work_dir, const std::string& archived_name,
                   const std::string& started, const std::string& ended) const;
  // The program's whole standard output for kInput, paths written with
  // `separator` as in check_offline_run.
  std::string expected_output(const std::string& archived_name, char separator = '/') const;
  // Checks the requests: their order, TLS, the User-Agent on forum pages
  // only, no cookies.
  void check_requests(const std::vector<SeenRequest>& requests) const;

 private:
  std::string recent_, old_;
  std::string invitation_, elsewhere_;
};

}  // namespace tieba::testing
