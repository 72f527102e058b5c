// Console interrupts (Ctrl-C). The handler records the interrupt and wakes
// the wait under way (a transfer, a pause, a prompt), which then throws
// Interrupted; interrupt_posix.h and interrupt_win32.h say how each
// platform wakes them. A second interrupt within 2 seconds of the first
// ends the program at once with status 130, after removing the temporary
// file being written (platform/files.h), or, while a FinishBeforeEnding
// lives, as soon as the last one ends.
#pragma once

#include <memory>

namespace tieba {

// The interrupt source the program is handed, so that tests can hand in
// their own.
class Interrupts {
 public:
  virtual ~Interrupts() = default;
  // Throws Interrupted, and clears it, when an interrupt is pending.
  virtual void throw_if_pending() = 0;
};

// The process-wide interrupts recorded by the handler below.
std::unique_ptr<Interrupts> make_system_interrupts();

void install_interrupt_handler();

// Records an interrupt as the handler does; for the handler and for tests.
void note_interrupt();

// Throws Interrupted, and clears it, when an interrupt is pending.
void throw_if_interrupted();

// Forgets every interrupt seen so far, pending or recent; for tests that
// simulate one.
void forget_interrupts();

// For the few steps that keep the record whole, which take a moment and no
// waiting: a picture's archive copy, its index rows and the page. While one
// lives, a second interrupt ends the program when the last one ends.
class FinishBeforeEnding {
 public:
  FinishBeforeEnding();
  ~FinishBeforeEnding();
  FinishBeforeEnding(const FinishBeforeEnding&) = delete;
  FinishBeforeEnding& operator=(const FinishBeforeEnding&) = delete;
};

// For the handlers, at a second interrupt: removes the temporary file and
// ends the program with status 130, or, while a FinishBeforeEnding lives,
// leaves that to the last one and returns. Async-signal-safe.
void end_at_second_interrupt();

}  // namespace tieba
