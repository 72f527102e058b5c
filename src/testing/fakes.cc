/*
 * Replaces console, clock, sleeper, browser, interrupts and HTTP with objects that record what the
 * program asks and play back what a test prepared, with no waiting and no network. FakePlatform
 * ties them to a temporary folder. Output and pauses go to one transcript, so a test can check
 * their order.
 */
#include "testing/fakes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/interrupt.h"

namespace tieba::testing {

FakeConsole::FakeConsole(std::vector<std::string> in) : inputs(in.begin(), in.end()) {}

void FakeConsole::write(std::string_view text) {
  out += text;
  transcript += text;
}

// Errors stay out of the transcript.
void FakeConsole::error_line(std::string_view text) {
  err += text;
  err += "\n";
}

std::optional<std::string> FakeConsole::read_line() {
  // Once the inputs run out, the console either acts as if interrupted or reports the end of
  // input.
  if (inputs.empty() && interrupt_at_the_end) throw Interrupted{};
  if (inputs.empty()) return std::nullopt;
  std::string line = std::move(inputs.front());
  inputs.pop_front();
  return line;
}

DateTime FakeClock::now() {
  // Each reading moves on by one second: a count of 3661 gives 01:01:01. After a day's worth the
  // time wraps to midnight, but the date stays.
  const int second_of_day = seconds++ % (24 * 3600);
  return {date, second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60};
}

void RecordingSleeper::sleep_seconds(int seconds) {
  pauses.push_back(seconds);
  if (transcript_) transcript_->transcript += "<pause " + std::to_string(seconds) + ">\n";
  if (on_sleep) on_sleep();
}

bool FakeBrowser::open(const std::string& url) {
  opened.push_back(url);
  return true;
}

void InterruptOnceArchived::throw_if_pending() {
  // Throws at most once, and not before the folder holds a .jpg whose name does not start with a
  // dot.
  if (fired || !std::filesystem::exists(folder_)) return;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    if (entry.path().extension() == ".jpg" && entry.path().filename().string()[0] != '.') {
      fired = true;
      throw Interrupted{};
    }
  }
}

void FakeInterrupts::throw_if_pending() {
  ++checks;
  if (pending) {
    pending = false;
    throw Interrupted{};
  }
  // Set after the test above, so the interrupt strikes one check later: with arrives_after 3, the
  // fourth check throws.
  if (checks == arrives_after) pending = true;
}

HttpReply FakeHttp::get(const std::string& url, const HttpOptions& options) {
  // Recorded before the lookup, so failed requests count too; on_get also runs first and may still
  // serve the address.
  requests.push_back({url, options});
  if (on_get) on_get(url);
  auto it = replies.find(url);
  if (it == replies.end()) throw HttpError(url, "Couldn't connect to server");
  return it->second;
}

void FakeHttp::serve(const std::string& url, std::string body, long status) {
  replies[url] = HttpReply{status, std::move(body), "utf-8"};
}

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  do {
    // create_directory returns false when the name is taken, and the loop draws another.
    path_ = base / ("tieba_test_" + std::to_string(rd()) + std::to_string(rd()));
  } while (!std::filesystem::create_directory(path_));
}

TempDir::~TempDir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void simulate_interrupt() {
  // Clears interrupts noted earlier, so that just this one is pending.
  forget_interrupts();
  note_interrupt();
}

std::string read_file(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

FakePlatform::FakePlatform(Date today, std::vector<std::string> inputs)
    : console(std::move(inputs)),
      clock(today),
      sleeper(&console),
      platform{http, console, clock, sleeper, browser, random, interrupts, dir.path()} {}

}  // namespace tieba::testing
