// Runs a program as a child process for tests, feeding its standard input
// and collecting standard output and standard error.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace tieba::testing {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

struct ProcessOptions {
  std::string input{};             // written to standard input, then closed
  bool keep_input_open = false;    // close it only when the child ends
  std::vector<std::string> env{};  // "NAME=value"; empty: the test's own
  std::string cwd{};               // empty: the test's own
  int timeout_s = 120;             // killed after this long
  std::function<void(const std::string& out, pid_t pid)> on_output{};  // after each read
};

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options);

}  // namespace tieba::testing
