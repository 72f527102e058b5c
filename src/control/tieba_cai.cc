#include "control/tieba_cai.h"

#include "control/settings.h"

namespace tieba {

tieba_cai::tieba_cai(Platform& platform)
    : headers{{"User-Agent", user_agent}},
      time1(format_date(platform.clock.today())),
      banben(version),
      platform_(platform) {}

}  // namespace tieba
