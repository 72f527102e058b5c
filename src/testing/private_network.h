// Runs a test again inside a private network and mount namespace, where
// the program's host names resolve to 127.0.0.1 and the test CA is the
// system's trusted bundle, so the real executable can be tested with no
// seam at all.
#pragma once

namespace tieba::testing {

// In the test process: re-runs the current test in the namespace, checks
// that it passed, and returns false (the caller returns). Skips the test
// when it cannot run as root. Inside the namespace: sets it up and returns
// true.
bool enter_private_network();

}  // namespace tieba::testing
