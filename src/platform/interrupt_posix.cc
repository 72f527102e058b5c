#include "platform/interrupt_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "platform/errors.h"
#include "platform/interrupt.h"

namespace tieba {
namespace {

constexpr long long kSecond = 1000000000LL;

std::atomic<bool> pending{false};
std::atomic<long long> last_interrupt_ns{0};
std::atomic<int> wake_write_fd{-1};

long long monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * kSecond + ts.tv_nsec;
}

void on_interrupt(int) { note_interrupt(); }

}  // namespace

int interrupt_fd() {
  static const int read_end = [] {
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return -1;  // waits then end by time alone
    wake_write_fd.store(fds[1]);
    return fds[0];
  }();
  return read_end;
}

void drain_interrupt_fd() {
  char bytes[64];
  while (read(interrupt_fd(), bytes, sizeof bytes) > 0) {
  }
}

bool wait_for_fd(int fd, short events, int timeout_ms) {
  const long long end_ns = monotonic_ns() + static_cast<long long>(timeout_ms) * 1000000;
  for (;;) {
    throw_if_interrupted();
    int left_ms = -1;
    if (timeout_ms >= 0) {
      long long left_ns = end_ns - monotonic_ns();
      if (left_ns <= 0) return false;
      left_ms = static_cast<int>((left_ns + 999999) / 1000000);
    }
    pollfd fds[2] = {{interrupt_fd(), POLLIN, 0}, {fd, events, 0}};
    int n = poll(fds, 2, left_ms);
    if (n < 0 && errno != EINTR) return false;
    if (fds[0].revents) drain_interrupt_fd();
    if (n > 0 && fds[1].revents) {
      throw_if_interrupted();
      return true;
    }
  }
}

void install_interrupt_handler() {
  interrupt_fd();
  struct sigaction action = {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or pause returns at once
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

// Async-signal-safe: atomics, clock_gettime, write, unlink and _Exit only. The byte
// goes to the pipe after the flag is set, so a waiter woken by it sees the flag.
void note_interrupt() {
  long long now = monotonic_ns();
  long long last = last_interrupt_ns.exchange(now);
  if (last != 0 && now - last < 2 * kSecond) end_at_second_interrupt();
  pending.store(true);
  int saved_errno = errno;
  int fd = wake_write_fd.load();
  if (fd >= 0) {
    char byte = 0;
    ssize_t ignored = write(fd, &byte, 1);  // a full pipe wakes the waiters already
    (void)ignored;
  }
  errno = saved_errno;
}

void throw_if_interrupted() {
  if (pending.exchange(false)) throw Interrupted{};
}

void forget_interrupts() {
  pending.store(false);
  last_interrupt_ns.store(0);
  drain_interrupt_fd();
}

}  // namespace tieba
