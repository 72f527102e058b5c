#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <exception>

#include "platform/utf8.h"
#include "record/qr_svg.h"

namespace tieba {

namespace {

// Plain ASCII goes without the marker, which a few older readers show as
// text; it reads the same in every byte encoding. Bytes that are not UTF-8
// go as they are, one character of the writer's default Latin-1 each and
// so without a marker, for a reader to give back those very bytes.
ZXing::BitMatrix encode(ZXing::MultiFormatWriter& writer, std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || is_valid_utf8(text)) {
    if (!ascii) writer.setEncoding(ZXing::CharacterSet::UTF8);
    return writer.encode(std::string(text), 0, 0);
  }
  std::wstring bytes;
  for (const char c : text) bytes += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return writer.encode(bytes, 0, 0);
}

}  // namespace

std::optional<QrModules> qr_modules(std::string_view text) {
  // Level M is 3 or 4 on the writer's scale of 0 to 8.
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
  writer.setEccLevel(4).setMargin(0);
  try {
    const ZXing::BitMatrix matrix = encode(writer, text);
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
