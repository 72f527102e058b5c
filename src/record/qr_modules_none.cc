// A build without ZXing-cpp draws no codes; its page shows the texts alone.
#include "record/qr_svg.h"

namespace tieba {

std::optional<QrModules> qr_modules(std::string_view) { return std::nullopt; }

}  // namespace tieba
