#include "platform/interrupt.h"

#include <atomic>
#include <cstdlib>

#include "platform/files.h"

namespace tieba {
namespace {

// Twice the number of FinishBeforeEnding that live, plus 1 when a second
// interrupt came while one did. Lock-free, so the handler may use it.
std::atomic<unsigned> finishing{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

[[noreturn]] void end_now() {
  remove_temporary_file();
  std::_Exit(130);
}

class SystemInterrupts : public Interrupts {
 public:
  void throw_if_pending() override { throw_if_interrupted(); }
};

}  // namespace

FinishBeforeEnding::FinishBeforeEnding() { finishing.fetch_add(2); }

FinishBeforeEnding::~FinishBeforeEnding() {
  if (finishing.fetch_sub(2) == 3) end_now();  // the last one, and the end is due
}

void end_at_second_interrupt() {
  unsigned state = finishing.load();
  do {
    if (state < 2) end_now();
  } while (!finishing.compare_exchange_weak(state, state | 1));
}

std::unique_ptr<Interrupts> make_system_interrupts() {
  return std::make_unique<SystemInterrupts>();
}

}  // namespace tieba
