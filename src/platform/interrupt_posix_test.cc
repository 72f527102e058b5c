// The waits at a prompt and in a pause end at an interrupt that comes while
// they wait. Here the interrupt is recorded from another thread, with no
// signal to break the blocking call: the same as a signal that lands after
// the check for a pending interrupt and before the wait begins.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/interrupt.h"

namespace tieba {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLate = std::chrono::milliseconds(300);
constexpr auto kNoticed = std::chrono::milliseconds(100);

// Records an interrupt `kLate` after it starts; `after` runs 3 s later
// unless the test has ended, so that a wait that misses the interrupt ends
// all the same.
class LateInterrupt {
 public:
  explicit LateInterrupt(std::function<void()> after = [] {}) : after_(std::move(after)) {
    forget_interrupts();
    thread_ = std::thread([this] {
      std::this_thread::sleep_for(kLate);
      sent_ = Clock::now();
      note_interrupt();
      std::unique_lock lock(mutex_);
      if (!ended_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; })) after_();
    });
  }
  ~LateInterrupt() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    thread_.join();
    forget_interrupts();
  }
  Clock::duration since_sent() const { return Clock::now() - sent_; }

 private:
  std::function<void()> after_;
  Clock::time_point sent_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

// Standard input is a pipe that the test writes to.
class StdinPipe {
 public:
  StdinPipe() : saved_(dup(0)) {
    EXPECT_EQ(pipe(fds_), 0);
    dup2(fds_[0], 0);
  }
  ~StdinPipe() {
    dup2(saved_, 0);
    close(saved_);
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void write_line() { EXPECT_EQ(write(fds_[1], "late\n", 5), 5); }

 private:
  int saved_;
  int fds_[2] = {-1, -1};
};

// A second interrupt ends the program at once, or, while the record is
// being finished, as soon as it is.
TEST(SecondInterruptDeathTest, EndsAtOnceOrWhenTheRecordIsWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        forget_interrupts();
        note_interrupt();
        note_interrupt();
        std::fputs("went on", stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(130), "^$");
  EXPECT_EXIT(
      {
        forget_interrupts();
        {
          const FinishBeforeEnding outer;
          {
            const FinishBeforeEnding inner;
            note_interrupt();
            note_interrupt();
            std::fputs("finished ", stderr);
          }
          std::fputs("the page ", stderr);
        }
        std::fputs("and went on", stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(130), "^finished the page $");
  EXPECT_EXIT(
      {
        forget_interrupts();
        { const FinishBeforeEnding once; }
        note_interrupt();
        { const FinishBeforeEnding again; }
        std::fputs("one interrupt goes on", stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "one interrupt goes on");
}

TEST(InterruptWaitTest, EndsAPromptThatWaitsForInput) {
  StdinPipe input;
  auto console = make_system_console();
  LateInterrupt interrupt([&] { input.write_line(); });
  EXPECT_THROW(console->read_line(), Interrupted);
  EXPECT_LT(interrupt.since_sent(), kNoticed);
}

TEST(InterruptWaitTest, EndsAPause) {
  auto sleeper = make_system_sleeper();
  auto start = Clock::now();
  LateInterrupt interrupt;
  EXPECT_THROW(sleeper->sleep_seconds(3), Interrupted);
  EXPECT_LT(interrupt.since_sent(), kNoticed);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

TEST(InterruptWaitTest, APauseWithoutInterruptLastsItsTime) {
  auto sleeper = make_system_sleeper();
  forget_interrupts();
  auto start = Clock::now();
  sleeper->sleep_seconds(1);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(990));
}

}  // namespace
}  // namespace tieba
