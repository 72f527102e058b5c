// Ctrl-C and Ctrl-Break on Windows. The handler runs on a thread of its own
// that the system starts; it records the interrupt, wakes the pauses, and
// cancels the main thread's blocking read from a pipe or file.
#include "platform/interrupt_win32.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/interrupt.h"

namespace tieba {
namespace {

std::atomic<bool> pending{false};
std::atomic<ULONGLONG> last_interrupt_ms{0};
std::atomic<bool> reading{false};
HANDLE main_thread = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  note_interrupt();
  if (reading.load() && main_thread != nullptr) CancelSynchronousIo(main_thread);
  return TRUE;
}

}  // namespace

HANDLE interrupt_event() {
  static const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return event;
}

CancellableRead::CancellableRead() { reading.store(true); }
CancellableRead::~CancellableRead() { reading.store(false); }

void install_interrupt_handler() {
  interrupt_event();
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void note_interrupt() {
  ULONGLONG now = GetTickCount64();
  ULONGLONG last = last_interrupt_ms.exchange(now);
  if (last != 0 && now - last < 2000) {
    remove_temporary_file();
    std::_Exit(130);
  }
  pending.store(true);
  SetEvent(interrupt_event());
}

void throw_if_interrupted() {
  if (pending.exchange(false)) throw Interrupted{};
}

void forget_interrupts() {
  pending.store(false);
  last_interrupt_ms.store(0);
}

}  // namespace tieba
