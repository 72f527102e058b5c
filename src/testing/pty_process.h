// A program on a pseudo-terminal of its own, as someone at a terminal runs
// it: what it writes is read back as the terminal shows it (standard output
// and standard error together), and typing Ctrl-C there interrupts it
// through the terminal, not by a signal sent from the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tieba::testing {

class PtyProcess {
 public:
  // Starts argv[0] (looked up in PATH) with exactly `env`, in `cwd`.
  PtyProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& cwd);
  // Kills the program if it still runs.
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  void type(std::string_view keys);  // "\x03" is Ctrl-C
  // Reads output until it holds `text` after `from` or `limit` passes; returns whether it does.
  bool wait_for_output(std::string_view text, std::chrono::milliseconds limit,
                       std::size_t from = 0);
  // Waits until the program reads its keys one by one (the terminal out of
  // line mode, as Wine's console puts it once it reads): a line typed before
  // reaches it cooked, its Enter a line feed. Returns whether it does within
  // `limit`.
  bool wait_for_keys_read(std::chrono::milliseconds limit);
  // The exit status (128 + signal number for a signal) once the program has
  // ended within `limit`; nullopt if it still runs.
  std::optional<int> wait_for_exit(std::chrono::milliseconds limit);
  const std::string& output() const { return output_; }

 private:
  bool read_some(int timeout_ms);  // false once the terminal is closed

  pid_t pid_ = -1;
  int master_ = -1;
  std::optional<int> status_;
  std::string output_;
};

}  // namespace tieba::testing
