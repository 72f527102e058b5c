// The catch-all that main() builds the platform under.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/tieba_cai.h"
#include "platform/errors.h"
#include "testing/fakes.h"

namespace tieba {
namespace {

TEST(RunGuarded, EndsEachWayWithItsStatusAndAtMostOneErrorLine) {
  struct Case {
    const char* name;
    std::function<int()> body;
    int status;
    std::string err;
  } cases[] = {
      {"finished", [] { return 0; }, 0, ""},
      {"ended", []() -> int { throw EndProgram{4}; }, 4, ""},
      {"interrupted", []() -> int { throw Interrupted{}; }, 130, ""},
      // what make_curl_http throws when curl_global_init fails
      {"client that cannot start",
       []() -> int { throw Failure("无法启动 libcurl（Failed initialization）"); }, 1,
       "错误：无法启动 libcurl（Failed initialization）\n"},
      {"other error", []() -> int { throw std::logic_error("bad"); }, 1, "错误：bad\n"},
      {"not an exception", []() -> int { throw 7; }, 1, "错误：程序内部出错\n"},
  };
  for (const Case& c : cases) {
    testing::FakeConsole console;
    EXPECT_EQ(run_guarded(console, c.body), c.status) << c.name;
    EXPECT_EQ(console.err, c.err) << c.name;
    EXPECT_EQ(console.out, "") << c.name;
  }
}

// Enter, the end of input or Ctrl-C at "按回车键退出" ends the program with
// the status it had; a window shared with a shell, and an interrupt, never wait.
TEST(KeepWindowOpen, WaitsForEnterOnlyInAWindowOfItsOwnAndNotAfterAnInterrupt) {
  struct Case {
    const char* name;
    bool alone;
    int status;
    std::vector<std::string> inputs;
    bool interrupted_wait;
    std::string out;
    std::size_t inputs_left;
  } cases[] = {
      {"finished alone", true, 0, {"", "later"}, false, "按回车键退出", 1},
      {"error alone", true, 1, {"x"}, false, "按回车键退出", 0},
      {"forced update alone", true, 0, {}, false, "按回车键退出", 0},
      {"Ctrl-C at the wait", true, 1, {}, true, "按回车键退出", 0},
      {"interrupted alone", true, 130, {""}, false, "", 1},
      {"shared window", false, 1, {""}, false, "", 1},
      {"shared window, finished", false, 0, {""}, false, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeConsole console(c.inputs);
    console.alone = c.alone;
    console.interrupt_at_the_end = c.interrupted_wait;
    EXPECT_EQ(keep_window_open(console, c.status), c.status);
    EXPECT_EQ(console.out, c.out);
    EXPECT_EQ(console.err, "");
    EXPECT_EQ(console.inputs.size(), c.inputs_left);
  }
}

}  // namespace
}  // namespace tieba
