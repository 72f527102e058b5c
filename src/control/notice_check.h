// The start-up notice check: an announcement to show, or a newer version to
// send the user to.
#pragma once

#include <string>

#include "platform/platform.h"

namespace tieba {

// Reads the notice at notice_url. Prints its announcement, if any, and
// returns; or, when it names a version newer than `own_version`, prints the
// update line, pauses 3 seconds, opens the download address and throws
// EndProgram{0}. A notice that cannot be read costs a warning on standard
// error and nothing else.
void check_notice(Platform& platform, const std::string& own_version);

}  // namespace tieba
