/*
 * Gives a test its own Wine session by copying a prepared prefix into a temporary folder and
 * booting it. env() names that copy in the environment of every command, which ties them all to
 * one wineserver. Boot, browser setup and shutdown go through run_quietly, which throws on a
 * nonzero status; end() absorbs that, since the destructor calls it too.
 */
#include "testing/wine_session.h"

#include <stdexcept>

namespace tieba::testing {

WineSession::WineSession(const std::filesystem::path& prefix) {
  if (run_process({"cp", "-a", prefix.string(), prefix_.string()}, {}).status != 0) {
    throw std::runtime_error("cannot copy the Wine prefix " + prefix.string());
  }
  try {
    // A server left behind by a test that was killed goes a minute later.
    run_quietly("wineserver -p60");
    run_quietly("wine wineboot");
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the server has to be stopped
    // here.
    end();
    throw;
  }
}

WineSession::~WineSession() { end(); }

void WineSession::end() const noexcept {
  try {
    // The wait lets the server finish with the prefix before the folder member is destroyed.
    run_quietly("wineserver -k; wineserver -w");
  } catch (const std::exception&) {
    // The copy is removed all the same.
  }
}

std::vector<std::string> WineSession::env() const {
  return {
      "PATH=/usr/bin:/bin", "HOME=" + dir_.path().string(),     "WINEPREFIX=" + prefix_.string(),
      "WINEDEBUG=-all",     "WINEDLLOVERRIDES=mscoree,mshtml=", "DISPLAY="};
}

void WineSession::run_quietly(const std::string& command) const {
  ProcessOptions options;
  options.env = env();
  ProcessResult result =
      run_process({"sh", "-c", "(" + command + ") </dev/null >/dev/null 2>&1"}, options);
  if (result.status != 0) throw std::runtime_error("failed in the Wine session: " + command);
}

ProcessResult WineSession::run(const std::vector<std::string>& args, ProcessOptions options) const {
  std::vector<std::string> argv{"wine"};
  argv.insert(argv.end(), args.begin(), args.end());
  options.env = env();
  return run_process(argv, options);
}

std::unique_ptr<PtyProcess> WineSession::start_on_terminal(const std::vector<std::string>& args,
                                                           const std::string& cwd) const {
  std::vector<std::string> argv{"wine"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> environment = env();
  environment.push_back("LANG=C.UTF-8");  // the terminal's character set, for Wine's console
  return std::make_unique<PtyProcess>(argv, environment, cwd);
}

void WineSession::set_browser(const std::filesystem::path& program) const {
  // /f replaces an earlier value without asking, as nobody could answer on /dev/null.
  run_quietly("wine reg add 'HKCU\\Software\\Wine\\WineBrowser' /v Browsers /d '" +
              program.string() + "' /f");
}

}  // namespace tieba::testing
