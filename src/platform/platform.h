// Everything the collector is handed from outside: the platform layer.
#pragma once

#include <filesystem>

#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/http.h"
#include "platform/interrupt.h"
#include "platform/random.h"

namespace tieba {

struct Platform {
  Http& http;
  Console& console;
  Clock& clock;
  Sleeper& sleeper;
  Browser& browser;
  Random& random;
  Interrupts& interrupts;
  std::filesystem::path work_dir;  // every file path is relative to it
};

}  // namespace tieba
