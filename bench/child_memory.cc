/*
 * Runs work in a forked child that measures itself and sends one Memory struct back through a
 * pipe, which the parent reads before it reaps the child.
 */
#include "child_memory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace tieba {

double status_kib(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The number's leading blanks are skipped and parsing stops at the unit after it.
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
  }
  return 0;
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Memory in_child(const std::function<bool()>& work) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    malloc_trim(0);  // what making the picture freed is not counted as in use
    Memory memory{status_kib("VmRSS:"), 0, 0, false};
    const double cpu_start = cpu_seconds();
    memory.ok = work();
    memory.cpu_s = cpu_seconds() - cpu_start;
    memory.peak_kib = status_kib("VmHWM:");
    const bool sent = write(channel[1], &memory, sizeof memory) == sizeof memory;
    // _exit skips the exit handlers and stream buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    _exit(sent ? 0 : 1);
  }
  // With this end left open, the read below would wait forever if the child died before writing.
  close(channel[1]);
  Memory memory;
  const bool got = read(channel[0], &memory, sizeof memory) == sizeof memory;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!got) memory.ok = false;
  return memory;
}

}  // namespace tieba
