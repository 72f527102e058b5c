#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/interrupt.h"

namespace tieba {
namespace {

constexpr long long kSecond = 1000000000LL;

std::atomic<bool> pending{false};
std::atomic<long long> last_interrupt_ns{0};

long long monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * kSecond + ts.tv_nsec;
}

void on_interrupt(int) { note_interrupt(); }

}  // namespace

void install_interrupt_handler() {
  struct sigaction action = {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or pause returns at once
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

// Async-signal-safe: atomics, clock_gettime, unlink and _exit only.
void note_interrupt() {
  long long now = monotonic_ns();
  long long last = last_interrupt_ns.exchange(now);
  if (last != 0 && now - last < 2 * kSecond) {
    remove_temporary_file();
    _exit(130);
  }
  pending.store(true);
}

void throw_if_interrupted() {
  if (pending.exchange(false)) throw Interrupted{};
}

void forget_interrupts() {
  pending.store(false);
  last_interrupt_ns.store(0);
}

}  // namespace tieba
