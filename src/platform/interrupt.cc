#include "platform/interrupt.h"

namespace tieba {
namespace {

class SystemInterrupts : public Interrupts {
 public:
  void throw_if_pending() override { throw_if_interrupted(); }
};

}  // namespace

std::unique_ptr<Interrupts> make_system_interrupts() {
  return std::make_unique<SystemInterrupts>();
}

}  // namespace tieba
