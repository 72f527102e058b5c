// Console interrupts (Ctrl-C). The handler records the interrupt and wakes
// the wait under way (a transfer, a pause, a prompt), which then throws
// Interrupted; interrupt_posix.h and interrupt_win32.h say how each
// platform wakes them. A second interrupt within 2 seconds of the first
// ends the program at once with status 130.
#pragma once

namespace tieba {

void install_interrupt_handler();

// Records an interrupt as the handler does; for the handler and for tests.
void note_interrupt();

// Throws Interrupted, and clears it, when an interrupt is pending.
void throw_if_interrupted();

// Forgets every interrupt seen so far, pending or recent; for tests that
// simulate one.
void forget_interrupts();

}  // namespace tieba
