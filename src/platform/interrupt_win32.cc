// Ctrl-C and Ctrl-Break on Windows. The handler runs on a thread of its own
// that the system starts; it records the interrupt, sets the event that the
// pauses wait on, wakes the transfer under way, and cancels the main
// thread's blocking read of standard input.
#include "platform/interrupt_win32.h"

#include <windows.h>

#include <atomic>

#include "platform/errors.h"
#include "platform/interrupt.h"

namespace tieba {
namespace {

constexpr DWORD kCancelRetryMs = 10;

std::atomic<bool> pending{false};
std::atomic<ULONGLONG> last_interrupt_ms{0};
std::atomic<bool> reading{false};
HANDLE main_thread = nullptr;

SRWLOCK hook_lock = SRWLOCK_INIT;
void (*hook_wake)(void*) = nullptr;
void* hook_context = nullptr;

// Under Wine a console read that the interrupt should end goes on waiting
// for Enter; a read may also begin just after the main thread looked for a
// pending interrupt. So the cancel is repeated until the interrupt is taken.
void cancel_reads() {
  while (pending.load() && reading.load() && main_thread != nullptr) {
    CancelSynchronousIo(main_thread);
    Sleep(kCancelRetryMs);
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  note_interrupt();
  cancel_reads();
  return TRUE;
}

}  // namespace

HANDLE interrupt_event() {
  static const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return event;
}

CancellableRead::CancellableRead() { reading.store(true); }
CancellableRead::~CancellableRead() { reading.store(false); }

InterruptHook::InterruptHook(void (*wake)(void*), void* context) {
  AcquireSRWLockExclusive(&hook_lock);
  hook_wake = wake;
  hook_context = context;
  ReleaseSRWLockExclusive(&hook_lock);
}

InterruptHook::~InterruptHook() {
  AcquireSRWLockExclusive(&hook_lock);
  hook_wake = nullptr;
  hook_context = nullptr;
  ReleaseSRWLockExclusive(&hook_lock);
}

void install_interrupt_handler() {
  interrupt_event();
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void note_interrupt() {
  ULONGLONG now = GetTickCount64();
  ULONGLONG last = last_interrupt_ms.exchange(now);
  if (last != 0 && now - last < 2000) end_at_second_interrupt();
  pending.store(true);
  SetEvent(interrupt_event());
  AcquireSRWLockShared(&hook_lock);
  if (hook_wake != nullptr) hook_wake(hook_context);
  ReleaseSRWLockShared(&hook_lock);
}

void throw_if_interrupted() {
  if (pending.exchange(false)) throw Interrupted{};
}

void forget_interrupts() {
  pending.store(false);
  last_interrupt_ms.store(0);
}

}  // namespace tieba
