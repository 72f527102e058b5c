// The start-up order under the program's catch-all.
#include <exception>
#include <string>

#include "control/tieba_cai.h"
#include "platform/errors.h"

namespace tieba {

int run_program(Platform& platform) {
  try {
    tieba_cai collector(platform);
    collector.bbgx();
    collector.main_tieba();
    return 0;
  } catch (const EndProgram& end) {
    return end.status;
  } catch (const Interrupted&) {
    return 130;
  } catch (const std::exception& failure) {
    platform.console.error_line(std::string("错误：") + failure.what());
  } catch (...) {
    platform.console.error_line("错误：程序内部出错");
  }
  return 1;
}

}  // namespace tieba
