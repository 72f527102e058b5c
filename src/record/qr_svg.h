// The page's drawing of a code: a QR code made anew from its text, to be
// scanned from a monitor.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tieba {

// The modules of a QR code, without its quiet zone.
struct QrModules {
  int size = 0;            // modules on a side
  std::vector<bool> dark;  // size * size, row by row
};

// The QR code of `text` at error correction level M: byte mode, with the
// UTF-8 marker (ECI) when the text is UTF-8 but not plain ASCII, so that a
// reader gives back the text as it is. A text with bytes that are not
// UTF-8 is drawn byte for byte without a marker, and a reader gives back
// its bytes. Nullopt when the text cannot be drawn (empty, longer than a
// QR code holds, or a build without ZXing-cpp).
std::optional<QrModules> qr_modules(std::string_view text);

inline constexpr int quiet_modules = 4;

// Inline SVG of the code, black on white with its quiet zone, about
// `pixels` CSS pixels on a side: each module a whole number of pixels (two
// at least), drawn with crisp edges, so that the modules stay sharp squares.
std::string qr_svg(const QrModules& modules, int pixels);

// The qr_svg of each text, or empty for one that cannot be drawn, made side
// by side on up to 8 threads: the QR writer takes about a third of a
// millisecond a code (it tries each of the eight masks), most of the cost
// of a page with hundreds of codes.
std::vector<std::string> qr_drawings(const std::vector<const std::string*>& texts, int pixels);

}  // namespace tieba
