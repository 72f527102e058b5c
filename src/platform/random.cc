/*
 * Implements Random with a Mersenne Twister seeded once from the system's random device.
 */
#include "platform/random.h"

#include <random>

namespace tieba {
namespace {

class SystemRandom : public Random {
 public:
  SystemRandom() : engine_(std::random_device{}()) {}
  unsigned below(unsigned n) override {
    // `n` must be at least 1, since n - 1 wraps for 0.
    return std::uniform_int_distribution<unsigned>(0, n - 1)(engine_);
  }

 private:
  std::mt19937 engine_;
};

}  // namespace

std::unique_ptr<Random> make_system_random() { return std::make_unique<SystemRandom>(); }

}  // namespace tieba
