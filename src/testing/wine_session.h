// A Wine session of a test's own, for running the Windows build: a copy of
// a prepared prefix and a wineserver of its own. Wine's server owns the
// programs' sockets, so in a private network the whole session must live
// inside it; start it there.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testing/fakes.h"
#include "testing/process.h"
#include "testing/pty_process.h"

namespace tieba::testing {

class WineSession {
 public:
  // Copies `prefix` (a folder that `wineboot` made) and boots the copy.
  // Throws std::runtime_error when it can't.
  explicit WineSession(const std::filesystem::path& prefix);
  // Ends every process of the session and removes the copy.
  ~WineSession();
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;

  // `wine` with these arguments in the session; options.env is replaced
  // by the session's environment.
  ProcessResult run(const std::vector<std::string>& args, ProcessOptions options) const;
  // `wine` with these arguments in the session, on a terminal of its own,
  // so that a console program reads it as a console (ReadConsoleW).
  std::unique_ptr<PtyProcess> start_on_terminal(const std::vector<std::string>& args,
                                                const std::string& cwd) const;

  // Web addresses that the shell opens go to `program`, as its one argument.
  void set_browser(const std::filesystem::path& program) const;

 private:
  std::vector<std::string> env() const;
  // A command whose output goes nowhere: Wine's background processes would
  // keep a pipe open long after it ends.
  void run_quietly(const std::string& command) const;
  void end() const noexcept;

  TempDir dir_;
  std::filesystem::path prefix_ = dir_.path() / "prefix";
};

}  // namespace tieba::testing
