/*
 * Forks a program onto a new 80 by 24 terminal and talks to it through the master descriptor. The
 * waiting methods loop against a steady-clock deadline and read through one helper, so output
 * gathered during one wait is there for the next. The exit status is stored once the child is
 * reaped, and from then on the pid is neither signalled nor waited for.
 */
#include "testing/pty_process.h"

#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace tieba::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> c_strings(const std::vector<std::string>& items) {
  std::vector<char*> out;
  for (const auto& s : items) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

int ms_until(Clock::time_point end) {
  // Rounds down, so less than a millisecond left counts as expired.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& cwd) {
  // Built before the fork, because allocating memory in the child is not async-signal-safe.
  std::vector<char*> args = c_strings(argv), environment = c_strings(env);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {  // only async-signal-safe calls until exec
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    // Ignored signals stay ignored across exec, and run_process leaves SIGPIPE ignored in the
    // process that calls it.
    signal(SIGINT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    execvpe(args[0], args.data(), environment.data());
    _exit(127);
  }
}

PtyProcess::~PtyProcess() {
  // A stored status means the pid has been reaped and may belong to another process by now.
  if (!status_) {
    kill(pid_, SIGKILL);
    wait_for_exit(std::chrono::seconds(10));
  }
  close(master_);
}

void PtyProcess::type(std::string_view keys) {
  while (!keys.empty()) {
    ssize_t n = write(master_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("cannot type on the terminal");
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PtyProcess::read_some(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  // A timeout counts as still open, so true does not promise new output; callers check their own
  // condition again.
  if (poll(&p, 1, timeout_ms) <= 0) return true;
  char chunk[4096];
  ssize_t n = read(master_, chunk, sizeof chunk);
  if (n > 0) output_.append(chunk, static_cast<std::size_t>(n));
  return n > 0 || (n < 0 && errno == EINTR);  // EIO once the program's side is closed
}

bool PtyProcess::wait_for_output(std::string_view text, std::chrono::milliseconds limit,
                                 std::size_t from) {
  const auto end = Clock::now() + limit;
  for (;;) {
    // Text already read is looked at first, so the call can succeed without waiting. Passing an
    // earlier output().size() as `from` matches only what came after it.
    if (output_.size() >= from && output_.find(text, from) != std::string::npos) return true;
    int left = ms_until(end);
    if (left == 0 || !read_some(left)) {
      return output_.size() >= from && output_.find(text, from) != std::string::npos;
    }
  }
}

bool PtyProcess::wait_for_keys_read(std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  for (;;) {
    termios mode{};
    // On Linux the master reports the line settings that the program set on its side.
    if (tcgetattr(master_, &mode) == 0 && !(mode.c_lflag & ICANON)) return true;
    int left = ms_until(end);
    // A change of mode does not wake poll, so the wait is cut into slices of 20 ms; reading
    // meanwhile keeps the program from blocking on a full terminal.
    if (left == 0 || !read_some(std::min(left, 20))) return false;
  }
}

std::optional<int> PtyProcess::wait_for_exit(std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (!status_) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A program ended by SIGINT, signal 2, gives 130.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    int left = ms_until(end);
    if (left == 0) break;
    // Draining lets a program with much output get to its exit. Once the terminal is closed the
    // read returns at once, and the sleep keeps the loop from spinning until the child can be
    // reaped.
    if (!read_some(std::min(left, 10))) usleep(std::min(left, 10) * 1000);
  }
  return status_;
}

}  // namespace tieba::testing
