// Seed corpora for the fuzz targets. The libraries the targets call are not
// instrumented, so the fuzzer cannot find its way into them from nothing: an
// empty corpus folder named on a target's command line is first given that
// target's seeds, made afresh by the run. Nothing generated is kept in the
// source tree.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tieba::testing {

using Seeds = std::vector<std::pair<std::string, std::string>>;  // file name, contents

// For LLVMFuzzerInitialize: writes make()'s seeds into every empty folder
// among the arguments; make() is called only when there is one.
void seed_empty_corpora(int argc, char** argv, const std::function<Seeds()>& make);

}  // namespace tieba::testing
