/*
 * Runs a function in a forked child, and makes a chosen system call fail there through a seccomp
 * filter that the function installs before the code under test.
 */
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "testing/syscall_faults.h"

namespace tieba::testing {
namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
#error "fail_system_call needs the audit architecture of this machine"
#endif

}  // namespace

int run_in_child(const std::function<int()>& body) {
  // Otherwise output still buffered would exist in both processes and could be written twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  // _exit flushes no stdio buffers, so body must flush what it prints. The parent sees the low
  // eight bits of the result.
  if (pid == 0) _exit(body());
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void fail_system_call(long call, int error, int arg, unsigned value) {
  // The low half of the argument, on a little-endian machine; any value
  // when no argument is named.
  const unsigned arg_at =
      offsetof(seccomp_data, args) + 8 * static_cast<unsigned>(arg < 0 ? 0 : arg);
  // Without an argument both outcomes of the comparison go on to the failure.
  const unsigned char other_value = arg < 0 ? 0 : 1;  // the jump past the failure
  // Jumps count instructions to skip, so recount them when adding one. Another architecture
  // numbers its calls differently and is let through; another call skips three, to the final
  // allow.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg_at),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, other_value),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & 0xffff)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // Without PR_SET_NO_NEW_PRIVS an unprivileged process may not install a filter. Aborting keeps a
  // test from running on without its fault.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::perror("seccomp");
    std::abort();
  }
}

}  // namespace tieba::testing
