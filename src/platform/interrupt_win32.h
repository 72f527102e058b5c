// What the Windows console interrupt handler shares with the waiting points.
#pragma once

#include <windows.h>

namespace tieba {

// An auto-reset event set by each interrupt, so that a wait can end early.
// It may also be set when the interrupt was already taken elsewhere: a
// woken waiter checks throw_if_interrupted() and goes on waiting otherwise.
HANDLE interrupt_event();

// Marks the main thread's blocking read of standard input, which an
// interrupt cancels (a read from a pipe does not end by itself otherwise).
class CancellableRead {
 public:
  CancellableRead();
  ~CancellableRead();
  CancellableRead(const CancellableRead&) = delete;
  CancellableRead& operator=(const CancellableRead&) = delete;
};

}  // namespace tieba
