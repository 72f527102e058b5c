// Fakes of the platform layer for tests: they record instead of acting.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tieba::testing {

// Output goes to `out`; `transcript` also gets "<pause N>" lines from a
// RecordingSleeper, so tests can check output and pauses in one order.
class FakeConsole : public Console {
 public:
  explicit FakeConsole(std::vector<std::string> inputs = {});
  void write(std::string_view text) override;
  void error_line(std::string_view text) override;
  std::optional<std::string> read_line() override;  // nullopt once inputs run out
  bool closes_with_program() const override { return alone; }

  std::deque<std::string> inputs;
  bool alone = false;                 // the window is the program's alone
  bool interrupt_at_the_end = false;  // read_line throws Interrupted once inputs run out
  std::string out;
  std::string err;
  std::string transcript;
};

class FakeClock : public Clock {
 public:
  explicit FakeClock(Date date) : date(date) {}
  Date today() override { return date; }
  // `date` at `seconds` past midnight; each reading is one second after the
  // last, so that readings can be told apart.
  DateTime now() override;
  Date date;
  int seconds = 9 * 3600 + 30 * 60;  // of the next reading: 09:30:00
};

class RecordingSleeper : public Sleeper {
 public:
  explicit RecordingSleeper(FakeConsole* transcript = nullptr) : transcript_(transcript) {}
  void sleep_seconds(int seconds) override;
  std::vector<int> pauses;
  std::function<void()> on_sleep;  // runs after recording; may throw

 private:
  FakeConsole* transcript_;
};

class FakeBrowser : public Browser {
 public:
  bool open(const std::string& url) override;
  std::vector<std::string> opened;
};

// Deterministic: 0, 1, 2, … modulo n.
class FakeRandom : public Random {
 public:
  unsigned below(unsigned n) override { return next_++ % n; }

 private:
  unsigned next_ = 0;
};

// Interrupts come only when a test simulates one, or right after the
// check numbered `arrives_after` (from 1; 0 for none).
class FakeInterrupts : public Interrupts {
 public:
  void throw_if_pending() override;
  void simulate() { pending = true; }
  bool pending = false;
  unsigned checks = 0;  // made so far
  unsigned arrives_after = 0;
};

// A console interrupt at the first check once an archive copy stands in
// `folder` under its own name (not a temporary file): one that came while
// the copy was written.
class InterruptOnceArchived : public Interrupts {
 public:
  explicit InterruptOnceArchived(std::filesystem::path folder) : folder_(std::move(folder)) {}
  void throw_if_pending() override;
  bool fired = false;

 private:
  std::filesystem::path folder_;
};

struct FakeRequest {
  std::string url;
  HttpOptions options;
};

// Serves fixed replies by address; an address without one fails as a
// connection would. `on_get` may throw (Interrupted, say) before replying.
class FakeHttp : public Http {
 public:
  HttpReply get(const std::string& url, const HttpOptions& options) override;
  void serve(const std::string& url, std::string body, long status = 200);
  std::map<std::string, HttpReply> replies;
  std::vector<FakeRequest> requests;
  std::function<void(const std::string& url)> on_get;
};

// A fresh temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Records a console interrupt as the handler would, forgetting earlier ones
// so that two tests in one process never count as a double interrupt.
void simulate_interrupt();

std::string read_file(const std::filesystem::path& path);

// Names of the entries of a folder, sorted.
std::vector<std::string> folder_entries(const std::filesystem::path& folder);

// Everything faked, files in a temporary folder.
struct FakePlatform {
  explicit FakePlatform(Date today = {2026, 12, 18}, std::vector<std::string> inputs = {});
  FakeConsole console;
  FakeClock clock;
  RecordingSleeper sleeper;
  FakeBrowser browser;
  FakeRandom random;
  FakeHttp http;
  FakeInterrupts interrupts;
  TempDir dir;
  Platform platform;
};

}  // namespace tieba::testing
