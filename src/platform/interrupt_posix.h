// What the POSIX interrupt handler shares with the waiting points: a pipe
// that it writes a byte to, so that a wait in poll() ends at once. A wait
// polls the pipe with what it waits for, so an interrupt that comes between
// the check for a pending one and the wait still ends the wait.
#pragma once

namespace tieba {

// The pipe's read end (non-blocking); it stays open for the process's life.
int interrupt_fd();

// Empties the pipe, after a wait that saw it readable.
void drain_interrupt_fd();

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT) or `timeout_ms`
// has passed (-1: no limit); returns whether `fd` is ready. A negative `fd`
// waits for the time alone. Throws Interrupted at an interrupt, whether it
// was pending already or comes during the wait.
bool wait_for_fd(int fd, short events, int timeout_ms);

}  // namespace tieba
