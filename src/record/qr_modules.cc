#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <exception>

#include "record/qr_svg.h"

namespace tieba {

std::optional<QrModules> qr_modules(std::string_view text) {
  // Level M is 3 or 4 on the writer's scale of 0 to 8.
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
  writer.setEccLevel(4).setMargin(0);
  // Plain ASCII goes without the marker, which a few older readers show as
  // text; it reads the same in every byte encoding.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) writer.setEncoding(ZXing::CharacterSet::UTF8);
  try {
    const ZXing::BitMatrix matrix = writer.encode(std::string(text), 0, 0);
    QrModules modules{.size = matrix.width(), .dark = {}};
    modules.dark.reserve(static_cast<std::size_t>(modules.size) * modules.size);
    for (int y = 0; y < modules.size; ++y) {
      for (int x = 0; x < modules.size; ++x) modules.dark.push_back(matrix.get(x, y));
    }
    return modules;
  } catch (const std::exception&) {
    return std::nullopt;  // empty, or more than a QR code holds
  }
}

}  // namespace tieba
