// tieba_cai: collects WeChat group-invitation QR codes from a forum.
#include "control/tieba_cai.h"
#include "platform/interrupt.h"

// The platform is built under the catch-all: a client that cannot start
// ends the program with an error line, like any failure.
int main() {
  tieba::install_interrupt_handler();
  auto console = tieba::make_system_console();
  const int status = tieba::run_guarded(*console, [&] {
    auto http = tieba::make_curl_http();
    auto clock = tieba::make_system_clock();
    auto sleeper = tieba::make_system_sleeper();
    auto browser = tieba::make_system_browser();
    auto random = tieba::make_system_random();
    auto interrupts = tieba::make_system_interrupts();
    tieba::Platform platform{*http,    *console, *clock,      *sleeper,
                             *browser, *random,  *interrupts, "."};
    return tieba::run_program(platform);
  });
  return tieba::keep_window_open(*console, status);
}
