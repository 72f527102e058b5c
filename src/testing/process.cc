/*
 * Starts a child on three pipes, then serves them all from one poll loop until both output pipes
 * reach end of file, and only then reaps it. The parent's copies of the child's ends must be
 * closed before the loop, or end of file would never arrive. Output is gathered as it comes, and a
 * callback may see it and the pid while the child still runs.
 */
#include "testing/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace tieba::testing {
namespace {

// Both ends are close-on-exec, so the child keeps only the copies that dup2 puts on descriptors 0
// to 2. A closed end is marked -1, which makes closing it again harmless.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (pipe2(fd, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void close_end(int i) {
    if (fd[i] >= 0) close(fd[i]);
    fd[i] = -1;
  }
};

// The pointers borrow from `items`, which must outlive the result; the null at the end is what
// exec expects.
std::vector<char*> c_strings(const std::vector<std::string>& items) {
  std::vector<char*> out;
  for (const auto& s : items) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

pid_t spawn(const std::vector<std::string>& argv, const ProcessOptions& options, Pipe& in,
            Pipe& out, Pipe& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  auto args = c_strings(argv);
  auto env = c_strings(options.env);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(),
                        options.env.empty() ? environ : env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

bool read_into(int fd, std::string& sink) {
  char chunk[65536];
  ssize_t n = read(fd, chunk, sizeof chunk);
  if (n > 0) sink.append(chunk, static_cast<size_t>(n));
  return n > 0;
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  Pipe in, out, err;
  pid_t pid = spawn(argv, options, in, out, err);
  in.close_end(0);
  out.close_end(1);
  err.close_end(1);
  // Makes a write to a child that has closed its input fail with an error instead of killing the
  // test process. The setting holds for the whole process and stays after the return.
  signal(SIGPIPE, SIG_IGN);
  ProcessResult result;
  size_t written = 0;
  time_t deadline = time(nullptr) + options.timeout_s;
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    // The kill does not leave the loop: it goes on until the pipes close, so output already
    // written is still collected. The 200 ms poll limit brings a silent child back to this check.
    if (time(nullptr) > deadline) kill(pid, SIGKILL);
    bool more_input = written < options.input.size();
    pollfd fds[3] = {
        {out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}, {more_input ? in.fd[1] : -1, POLLOUT, 0}};
    poll(fds, 3, 200);
    // A hang-up also sets revents; the read then returns 0, and the end is closed.
    if (fds[0].revents && !read_into(out.fd[0], result.out)) out.close_end(0);
    if (fds[0].revents && options.on_output) options.on_output(result.out, pid);
    if (fds[1].revents && !read_into(err.fd[0], result.err)) err.close_end(0);
    if (fds[2].revents & POLLOUT) {
      ssize_t n = write(in.fd[1], options.input.data() + written, options.input.size() - written);
      written += n > 0 ? static_cast<size_t>(n) : 0;
      if (n < 0 || (written == options.input.size() && !options.keep_input_open)) {
        in.close_end(1);
      }
    } else if (fds[2].revents) {
      in.close_end(1);
    }
    // With empty input this closes the pipe on the first pass, so the child sees end of file at
    // once.
    if (written == options.input.size() && !options.keep_input_open) in.close_end(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by SIGKILL, signal 9, gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace tieba::testing
