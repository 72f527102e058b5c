// The pseudo-random source.
#pragma once

#include <memory>

namespace tieba {

class Random {
 public:
  virtual ~Random() = default;
  virtual unsigned below(unsigned n) = 0;  // uniform in [0, n)
};

std::unique_ptr<Random> make_system_random();

}  // namespace tieba
