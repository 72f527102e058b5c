// The processor time and peak memory of a piece of work, run in a child
// process so that what the benchmark made before it does not count.
#pragma once

#include <functional>
#include <string>

namespace tieba {

// Kibibytes of a "VmRSS:"-style line of /proc/self/status.
double status_kib(const std::string& key);

// The processor time of the whole process so far, every thread's.
double cpu_seconds();

struct Memory {
  double start_kib = 0;  // resident when the work began
  double peak_kib = 0;   // highest resident size while it ran
  double cpu_s = 0;      // processor time the work took
  bool ok = false;
};

// Runs `work` in a forked child; ok is false when it or the child failed.
Memory in_child(const std::function<bool()>& work);

}  // namespace tieba
