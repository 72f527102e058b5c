// The post-date cutoff of the walk.
#pragma once

#include <string_view>

#include "platform/clock.h"

namespace tieba {

inline constexpr int cutoff_days = 8;

// True when the post date (dddd-d(d)-d(d), as the thread page writes it) is
// before the cutoff. Year, month and day are compared as numbers, with no
// calendar check; a text that is not such a date is not before it.
bool posted_before(std::string_view tail_info, Date time7);

}  // namespace tieba
