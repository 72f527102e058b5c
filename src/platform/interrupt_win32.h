// What the Windows console interrupt handler shares with the waiting points.
#pragma once

#include <windows.h>

namespace tieba {

// An auto-reset event set by each interrupt, so that a wait can end early.
// It may also be set when the interrupt was already taken elsewhere: a
// woken waiter checks throw_if_interrupted() and goes on waiting otherwise.
HANDLE interrupt_event();

// Marks the main thread's blocking read of standard input (a console or a
// pipe, which does not end by itself otherwise). An interrupt cancels it,
// again and again until the main thread has taken the interrupt, so that a
// read begun after the check for a pending interrupt ends too: check only
// once this object lives.
class CancellableRead {
 public:
  CancellableRead();
  ~CancellableRead();
  CancellableRead(const CancellableRead&) = delete;
  CancellableRead& operator=(const CancellableRead&) = delete;
};

// While it lives, each interrupt also calls `wake(context)`, on the thread
// that records the interrupt (the handler's own, which the system starts).
// One at a time.
class InterruptHook {
 public:
  InterruptHook(void (*wake)(void*), void* context);
  ~InterruptHook();
  InterruptHook(const InterruptHook&) = delete;
  InterruptHook& operator=(const InterruptHook&) = delete;
};

}  // namespace tieba
