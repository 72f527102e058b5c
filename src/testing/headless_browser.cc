/*
 * Finds a Chromium executable and starts it once for each request on a local page. The public
 * methods turn a request into command-line switches for run, which adds the common switches, a
 * temporary profile and the page's address, waits for the process and turns a failure into
 * std::runtime_error. A screenshot comes back through a file, the document through standard
 * output.
 */
#include "testing/headless_browser.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "record/html.h"
#include "testing/fakes.h"
#include "testing/process.h"

namespace tieba::testing {

namespace fs = std::filesystem;

std::optional<fs::path> find_chromium() {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  // Folders are tried in PATH order, so the first match wins; an unset or empty PATH skips the
  // loop. For the last folder find returns npos, with which substr takes all that is left.
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const fs::path candidate = fs::path(folders.substr(0, colon)) / "chromium";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::string file_address(const fs::path& path) {
  std::string address = "file://";
  for (const fs::path& part : fs::absolute(path).relative_path()) {
    address += '/';
    append_address_segment(address, part.generic_string());
  }
  return address;
}

HeadlessBrowser::HeadlessBrowser(fs::path chromium) : chromium_(std::move(chromium)) {}

std::string HeadlessBrowser::run(const std::vector<std::string>& actions, const fs::path& page,
                                 const fs::path& output) const {
  TempDir profile;
  std::vector<std::string> argv{chromium_.string(),
                                "--headless",
                                "--disable-gpu",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--user-data-dir=" + profile.path().string(),
                                "--hide-scrollbars",
                                "--force-device-scale-factor=1"};
  // Chromium refuses to start its sandbox as root.
  if (geteuid() == 0) argv.push_back("--no-sandbox");
  argv.insert(argv.end(), actions.begin(), actions.end());
  argv.push_back(file_address(page));
  ProcessOptions options;
  options.env = {"HOME=" + profile.path().string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  options.cwd = profile.path().string();
  options.timeout_s = 60;
  const ProcessResult result = run_process(argv, options);
  // A zero status is not enough when a file was asked for. An empty `output`, as dump_dom passes,
  // skips the file test. `actions` must not be empty, and its last entry should be the switch that
  // names the job, since the message quotes it.
  if (result.status != 0 || (!output.empty() && !fs::exists(output))) {
    throw std::runtime_error("chromium " + actions.back() + " failed (" +
                             std::to_string(result.status) + "): " + result.err);
  }
  return result.out;
}

std::string HeadlessBrowser::screenshot(const fs::path& page, int width, int height) const {
  TempDir out;
  const fs::path png = out.path() / "screenshot.png";
  run({"--window-size=" + std::to_string(width) + "," + std::to_string(height),
       "--screenshot=" + png.string()},
      page, png);
  // The bytes are read before `out` goes out of scope.
  return read_file(png);
}

std::string HeadlessBrowser::dump_dom(const fs::path& page, int width, int height) const {
  return run({"--window-size=" + std::to_string(width) + "," + std::to_string(height),
              "--virtual-time-budget=5000", "--dump-dom"},
             page, {});
}

}  // namespace tieba::testing
