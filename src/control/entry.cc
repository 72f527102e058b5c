// The start-up order under the program's catch-all.
#include <exception>
#include <optional>
#include <string>

#include "control/tieba_cai.h"
#include "platform/errors.h"

namespace tieba {
namespace {

// 128 plus 2, the number of SIGINT, is the status a shell reports for a program ended by Ctrl-C.
constexpr int kInterruptedStatus = 130;

}  // namespace

int run_guarded(Console& console, const std::function<int()>& body) {
  try {
    return body();
  } catch (const EndProgram& end) {
    return end.status;
  } catch (const Interrupted&) {
    return kInterruptedStatus;
  } catch (const std::exception& failure) {
    console.error_line(std::string("错误：") + failure.what());
  } catch (...) {
    console.error_line("错误：程序内部出错");
  }
  return 1;
}

int run_program(Platform& platform) {
  // Lives outside the guarded body, so finish() runs after a failure or interrupt too; if the
  // constructor throws, it stays empty and finish() is skipped.
  std::optional<tieba_cai> collector;
  const int status = run_guarded(platform.console, [&] {
    collector.emplace(platform);
    collector->bbgx();
    collector->main_tieba();
    return 0;
  });
  if (collector) collector->finish();
  return status;
}

// A status of 130 returns at once, so an interrupted run needs no second key press.
int keep_window_open(Console& console, int status) {
  if (status == kInterruptedStatus || !console.closes_with_program()) return status;
  console.write("按回车键退出");
  try {
    console.read_line();
  } catch (const Interrupted&) {
    // Ctrl-C closes the window as well as Enter does.
  }
  return status;
}

}  // namespace tieba
