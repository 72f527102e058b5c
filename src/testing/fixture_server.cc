/*
 * Runs the Python server as a child process and talks to it through a temporary folder and two
 * pipes. The constructor writes the routes file, starts the child and waits for the line that
 * names its ports; requests() later parses the log file again on each call. Impl owns the child,
 * the folder and the writing end of the child's standard input, and releases them together.
 */
#include "testing/fixture_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "testing/fixture_wire.h"

extern char** environ;

namespace tieba::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kStartTimeoutMs = 20000;
constexpr const char* kHosts[] = {"tieba.baidu.com", "tiebapic.baidu.com", "tieba-cai.invalid",
                                  "weixin.qq.com"};

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("fixture server: " + what + ": " + std::strerror(errno));
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // The swap hands the old descriptor to the other object, which closes it when it dies. Assigning
  // a temporary Fd() therefore closes at once.
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

struct Pipe {
  Fd read, write;
};

Pipe make_pipe() {
  int fds[2];
  // Close-on-exec leaves the child only the copies made by dup2. If it inherited the writing end
  // of its own standard input, it would never see that input end.
  if (pipe2(fds, O_CLOEXEC) != 0) fail("pipe");
  return {Fd(fds[0]), Fd(fds[1])};
}

fs::path make_temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "tieba-fixture-XXXXXX").string();
  if (!mkdtemp(pattern.data())) fail("mkdtemp");
  return pattern;
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error("fixture server: cannot write " + path.string());
}

// The child gets `in` as standard input and `out` as standard output.
pid_t spawn(std::vector<std::string> args, const Pipe& in, const Pipe& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, out.write.get(), 1);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawn returns its error number instead of setting errno, which fail() reads.
    errno = rc;
    fail("posix_spawn " + args[0]);
  }
  return pid;
}

// The line that the server prints once it listens.
std::string read_ready_line(int fd) {
  std::string line;
  char c;
  while (line.empty() || line.back() != '\n') {
    pollfd p{fd, POLLIN, 0};
    // The limit applies to each byte awaited, not to the whole line.
    if (poll(&p, 1, kStartTimeoutMs) <= 0) throw std::runtime_error("fixture server: no start");
    ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("fixture server: exited at start");
    line += c;
  }
  return line;
}

int port_in(const std::string& line, const std::string& key) {
  // The closing quote in the pattern keeps "http" from matching "https". The 3 below skips two
  // quotes and the colon, so for "http" the number is read 7 characters on.
  std::size_t at = line.find('"' + key + "\":");
  if (at == std::string::npos) throw std::runtime_error("fixture server: bad ports " + line);
  return std::atoi(line.c_str() + at + key.size() + 3);
}

}  // namespace

struct FixtureServer::Impl {
  fs::path dir = make_temp_dir();
  Fd stdin_write;
  pid_t pid = -1;
  int https_port = 0;
  int http_port = 0;

  ~Impl() {
    // The pid is still -1 if the start failed, and kill(-1) would signal every process it may
    // reach. Waiting for the child reaps it and makes sure it no longer writes to the folder when
    // that is removed.
    if (pid > 0) {
      kill(pid, SIGKILL);
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  fs::path log() const { return dir / "requests.log"; }
};

FixtureServer::FixtureServer(std::vector<Route> routes, Certificate cert, int https_port,
                             int http_port)
    : impl_(std::make_unique<Impl>()) {
  write_file(impl_->dir / "routes.json", routes_json(routes));
  write_file(impl_->log(), "");
  std::string prefix = cert == Certificate::trusted ? "" : "untrusted-";
  std::string certs = TIEBA_TESTDATA_DIR "/" + prefix;
  Pipe in = make_pipe(), out = make_pipe();
  // The pid goes into impl_ before anything else can throw: if the wait for the ports fails,
  // ~FixtureServer does not run, but ~Impl still ends the child. posix_spawn does not search PATH,
  // hence the full path of the interpreter.
  impl_->pid =
      spawn({"/usr/bin/python3", "-I", TIEBA_SOURCE_DIR "/src/testing/fixture_server.py",
             (impl_->dir / "routes.json").string(), impl_->log().string(), certs + "server.pem",
             certs + "server.key", std::to_string(https_port), std::to_string(http_port)},
            in, out);
  impl_->stdin_write = std::move(in.write);
  // Our copy of the writing end must be closed before the read. Otherwise a child that exits early
  // would not give end of file, and the wait would last until the timeout.
  out.write = Fd();
  std::string line = read_ready_line(out.read.get());
  impl_->https_port = port_in(line, "https");
  impl_->http_port = port_in(line, "http");
}

// Defined here because unique_ptr needs the complete Impl to delete it.
FixtureServer::~FixtureServer() = default;

int FixtureServer::https_port() const { return impl_->https_port; }
int FixtureServer::http_port() const { return impl_->http_port; }

std::vector<SeenRequest> FixtureServer::requests() const {
  std::ifstream in(impl_->log(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<SeenRequest> seen;
  std::string all = text.str();
  // A line still being written has no line end yet; it is left for later.
  for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1) {
    seen.push_back(parse_log_line(std::string_view(all).substr(at, end - at)));
  }
  return seen;
}

std::vector<std::string> FixtureServer::connect_to() const {
  std::vector<std::string> entries;
  for (const char* host : kHosts) {
    entries.push_back(std::string(host) + ":443:127.0.0.1:" + std::to_string(https_port()));
    entries.push_back(std::string(host) + ":80:127.0.0.1:" + std::to_string(http_port()));
  }
  return entries;
}

std::string FixtureServer::ca_bundle() { return TIEBA_TESTDATA_DIR "/ca.pem"; }

}  // namespace tieba::testing
