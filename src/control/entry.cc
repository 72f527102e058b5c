// The start-up order under the program's catch-all.
#include <exception>
#include <optional>
#include <string>

#include "control/tieba_cai.h"
#include "platform/errors.h"

namespace tieba {

int run_guarded(Console& console, const std::function<int()>& body) {
  try {
    return body();
  } catch (const EndProgram& end) {
    return end.status;
  } catch (const Interrupted&) {
    return 130;
  } catch (const std::exception& failure) {
    console.error_line(std::string("错误：") + failure.what());
  } catch (...) {
    console.error_line("错误：程序内部出错");
  }
  return 1;
}

int run_program(Platform& platform) {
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

}  // namespace tieba
