// The catch-all that main() builds the platform under.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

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

}  // namespace
}  // namespace tieba
