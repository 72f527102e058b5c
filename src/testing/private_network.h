// Runs a test again inside a private network and mount namespace, where
// the program's host names resolve to 127.0.0.1 and the test CA is the
// system's trusted bundle, so the real executable can be tested with no
// seam at all.
#pragma once

#include <string>
#include <vector>

namespace tieba::testing {

// In the test process: re-runs the current test in the namespace, checks
// that it passed, and returns false (the caller returns). Skips the test
// when it cannot run as root. Inside the namespace: sets it up and returns
// true. Of the test's environment, the re-run keeps the variables named in
// `keep`.
bool enter_private_network(const std::vector<std::string>& keep = {});

}  // namespace tieba::testing
