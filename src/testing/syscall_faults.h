// Faults of the system itself, for tests that run the code under test in a
// child process (Linux only).
#pragma once

#include <functional>

namespace tieba::testing {

// Runs `body` in a forked child and returns its exit status (128 + signal
// number when a signal ended it); the child ends with body's result.
int run_in_child(const std::function<int()>& body);

// From now on, in this process, system call number `call` fails with
// `error` without doing anything (a seccomp filter; it cannot be undone, so
// use it inside run_in_child); with `arg` (from 0), only when that argument
// is `value` (the fcntl command F_OFD_SETLKW, say).
void fail_system_call(long call, int error, int arg = -1, unsigned value = 0);

}  // namespace tieba::testing
