/*
 * Reads the system time as local time, and pauses by waiting on the interrupt event with the rest
 * of the pause as the timeout.
 */
#include <time.h>
#include <windows.h>

#include "platform/clock.h"
#include "platform/interrupt.h"
#include "platform/interrupt_win32.h"

namespace tieba {
namespace {

class WindowsClock : public Clock {
 public:
  Date today() override { return now().date; }

  DateTime now() override {
    const time_t seconds = time(nullptr);
    tm local = {};
    localtime_s(&local, &seconds);
    return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
            local.tm_hour,
            local.tm_min,
            local.tm_sec};
  }
};

// A console interrupt ends the pause early through the interrupt event.
class WindowsSleeper : public Sleeper {
 public:
  void sleep_seconds(int seconds) override {
    // A fixed end in milliseconds, so that a wait that returns early does not lengthen the pause;
    // the 64-bit count avoids the wrap of the 32-bit one after about 49.7 days.
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    for (;;) {
      // Comes before the time check, so even a pause of 0 seconds notices an interrupt.
      throw_if_interrupted();
      ULONGLONG now = GetTickCount64();
      if (now >= end) return;
      WaitForSingleObject(interrupt_event(), static_cast<DWORD>(end - now));
    }
  }
};

}  // namespace

std::unique_ptr<Clock> make_system_clock() { return std::make_unique<WindowsClock>(); }
std::unique_ptr<Sleeper> make_system_sleeper() { return std::make_unique<WindowsSleeper>(); }

}  // namespace tieba
