/*
 * Reads the system time as local time, and pauses by waiting on no descriptor with a timeout in
 * milliseconds.
 */
#include <time.h>

#include "platform/clock.h"
#include "platform/interrupt_posix.h"

namespace tieba {
namespace {

class PosixClock : public Clock {
 public:
  // Taken from now(), so both go by the same time zone rules.
  Date today() override { return now().date; }

  DateTime now() override {
    const time_t seconds = time(nullptr);
    tm local = {};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0: 126 and 11 become 2026 and 12.
    return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
            local.tm_hour,
            local.tm_min,
            local.tm_sec};
  }
};

class PosixSleeper : public Sleeper {
 public:
  // A console interrupt cuts the pause short.
  void sleep_seconds(int seconds) override { wait_for_fd(-1, 0, seconds * 1000); }
};

}  // namespace

std::unique_ptr<Clock> make_system_clock() { return std::make_unique<PosixClock>(); }
std::unique_ptr<Sleeper> make_system_sleeper() { return std::make_unique<PosixSleeper>(); }

}  // namespace tieba
