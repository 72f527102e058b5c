#include "screen/second_scan.h"

// Before 2.0, Result::text() gives UTF-8 only when this is defined.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "screen/invitation.h"
#include "screen/scan.h"

namespace tieba {

namespace {

// QR codes only: invitations are QR codes, and the other readers would cost
// every picture without a code several times as much. The QR detector finds
// codes at any angle, so turned copies of the picture would only serve
// linear codes. Trying harder and on a downscaled copy finds more of the
// small and of the strongly blurred codes for a few milliseconds a picture;
// the local-average threshold copes with uneven light.
ZXing::DecodeHints qr_hints() {
  return ZXing::DecodeHints()
      .setFormats(ZXing::BarcodeFormat::QRCode)
      .setTryHarder(true)
      .setTryRotate(false)
      .setTryDownscale(true)
      .setBinarizer(ZXing::Binarizer::LocalAverage);
}

}  // namespace

std::vector<std::string> read_qr_codes(const GreyImage& image) {
  if (image.pixels.empty()) return {};
  static const ZXing::DecodeHints hints = qr_hints();
  const ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                              ZXing::ImageFormat::Lum);
  std::vector<std::string> texts;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (result.isValid()) texts.push_back(result.text());
  }
  return texts;
}

std::vector<std::string> invitations_in(const GreyImage& image) {
  std::vector<std::string> found = invitations(scan_symbols(image));
  if (found.empty()) found = invitations(read_qr_codes(image));
  return found;
}

}  // namespace tieba
