#include "screen/second_scan.h"

#include <algorithm>
#include <cstdint>
#include <deque>

// Before 2.0, Result::text() gives UTF-8 only when this is defined.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "screen/finder.h"
#include "screen/invitation.h"
#include "screen/scan.h"
#include "screen/sharpen.h"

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

struct Centre {
  int x = 0;
  int y = 0;
};

// Reads QR codes in the raster, and notes their centres scaled by `scale`.
std::vector<std::string> read_noting(const GreyImage& image, int scale, std::vector<Centre>& seen) {
  if (image.pixels.empty()) return {};
  static const ZXing::DecodeHints hints = qr_hints();
  const ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                              ZXing::ImageFormat::Lum);
  std::vector<std::string> texts;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (!result.isValid()) continue;
    texts.push_back(result.text());
    Centre centre;
    for (const ZXing::PointI& corner : result.position()) {
      centre.x += corner.x;
      centre.y += corner.y;
    }
    seen.push_back({centre.x * scale / 4, centre.y * scale / 4});
  }
  return texts;
}

bool holds_any(const Region& region, const std::vector<Centre>& centres) {
  return std::any_of(centres.begin(), centres.end(), [&](const Centre& c) {
    return c.x >= region.x && c.y >= region.y && c.x < region.x + region.width &&
           c.y < region.y + region.height;
  });
}

// The readings after ZBar's, made lazily: the shrunk raster, its sharpened
// copies and the finder search serve several readings.
class Further {
 public:
  Further(const GreyImage& image, const FurtherReadings& choice)
      : image_(image), choice_(choice), factor_(shrink_factor(image, further_pixels)) {}

  std::vector<std::string> zxing() { return read_noting(image_, 1, seen_); }

  std::vector<std::string> sharpened(const Sharpening& how) {
    if (choice_.gate_sharpened && patterns().empty()) return {};
    return read_noting(copy(how), factor_, seen_);
  }

  std::vector<std::string> cutouts() {
    std::vector<Region> regions = code_regions(patterns(), working().width, working().height, 3);
    std::vector<Reading> readings;
    for (Region& region : regions) {
      region = {region.x * factor_, region.y * factor_, region.width * factor_,
                region.height * factor_};
      if (!holds_any(region, seen_)) readings.push_back([this, region] { return cutout(region); });
    }
    return first_invitations(readings);
  }

 private:
  // Cut from the raster itself, not from the shrunk one. Small cut-outs are
  // enlarged so that modules of two or three pixels become wide enough to
  // sharpen; large ones hold large modules and are only sharpened, shrunk
  // to what an enlarged small one holds.
  std::vector<std::string> cutout(const Region& region) {
    const GreyImage part = cropped(image_, region);
    std::vector<Centre> ignored;
    if (std::int64_t{part.width} * part.height <= cutout_pixels) {
      return read_noting(tieba::sharpened(enlarged_twice(part), cutout_sharpening), 1, ignored);
    }
    const GreyImage smaller = shrunk(part, shrink_factor(part, 4 * cutout_pixels));
    return read_noting(tieba::sharpened(smaller, gate_sharpening), 1, ignored);
  }

  const GreyImage& working() {
    if (factor_ > 1 && shrunk_.pixels.empty()) shrunk_ = shrunk(image_, factor_);
    return factor_ > 1 ? shrunk_ : image_;
  }

  const GreyImage& copy(const Sharpening& how) {
    for (const auto& [made, image] : copies_) {
      if (made == how) return image;
    }
    return copies_.emplace_back(how, tieba::sharpened(working(), how)).second;
  }

  // Searched in a sharpened copy, where blurred patterns show their rings.
  const std::vector<FinderPattern>& patterns() {
    if (!searched_) {
      patterns_ = finder_patterns(copy(gate_sharpening));
      searched_ = true;
    }
    return patterns_;
  }

  const GreyImage& image_;
  const FurtherReadings& choice_;
  const int factor_;
  GreyImage shrunk_;
  std::deque<std::pair<Sharpening, GreyImage>> copies_;  // references stay valid
  bool searched_ = false;
  std::vector<FinderPattern> patterns_;
  std::vector<Centre> seen_;  // centres of the codes read so far, in the raster
};

}  // namespace

std::vector<std::string> read_qr_codes(const GreyImage& image) {
  std::vector<Centre> ignored;
  return read_noting(image, 1, ignored);
}

std::vector<std::string> invitations_in(const GreyImage& image, const FurtherReadings& choice) {
  Further further(image, choice);
  std::vector<Reading> readings{[&] { return scan_symbols(image); }};
  if (choice.zxing) readings.push_back([&] { return further.zxing(); });
  for (const Sharpening& how : choice.sharpenings) {
    readings.push_back([&] { return further.sharpened(how); });
  }
  if (choice.cutouts) readings.push_back([&] { return further.cutouts(); });
  return first_invitations(readings);
}

}  // namespace tieba
