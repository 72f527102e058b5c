#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/browser.h"

extern char** environ;

namespace tieba {
namespace {

#ifdef __APPLE__
constexpr char kOpener[] = "open";
#else
constexpr char kOpener[] = "xdg-open";
#endif

class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attr_);
    // The opener gets default actions for the signals this program may
    // ignore or take, and no blocked signals.
    sigset_t taken, none;
    sigemptyset(&taken);
    for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD})
      sigaddset(&taken, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr_, &taken);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

// The opener often starts the browser and exits at once, but may also wait
// for it. Finished openers are reaped without waiting; one still running
// when the program ends is left to the system.
class SystemBrowser : public Browser {
 public:
  ~SystemBrowser() override { reap_finished(); }

  bool open(const std::string& url) override {
    reap_finished();
    if (!is_web_address(url)) return false;
    std::string opener = kOpener;
    std::string address = url;
    char* argv[] = {opener.data(), address.data(), nullptr};
    SpawnAttributes attributes;
    pid_t pid;
    if (posix_spawnp(&pid, kOpener, nullptr, attributes.get(), argv, environ) != 0) return false;
    children_.push_back(pid);
    return true;
  }

 private:
  void reap_finished() {
    std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
  }

  std::vector<pid_t> children_;
};

}  // namespace

std::unique_ptr<Browser> make_system_browser() { return std::make_unique<SystemBrowser>(); }

}  // namespace tieba
