#include "screen/scan.h"

#include <zbar.h>

#include <memory>

#include "platform/errors.h"

namespace tieba {

namespace {

struct ScannerDeleter {
  void operator()(zbar::zbar_image_scanner_t* scanner) const {
    zbar::zbar_image_scanner_destroy(scanner);
  }
};
struct ImageDeleter {
  void operator()(zbar::zbar_image_t* image) const { zbar::zbar_image_destroy(image); }
};

std::unique_ptr<zbar::zbar_image_t, ImageDeleter> zbar_raster(const GreyImage& image) {
  std::unique_ptr<zbar::zbar_image_t, ImageDeleter> raster(zbar::zbar_image_create());
  if (!raster) throw Failure("条码扫描器无法创建图像");
  zbar::zbar_image_set_format(raster.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(raster.get(), image.width, image.height);
  // ZBar only reads the pixels; they stay owned by `image`.
  zbar::zbar_image_set_data(raster.get(), image.pixels.data(), image.pixels.size(), nullptr);
  // The raster points into `image` and must not outlive it.
  return raster;
}

std::vector<ReadCode> scanned(const GreyImage& image, bool qr_only) {
  if (image.pixels.empty()) return {};
  std::unique_ptr<zbar::zbar_image_scanner_t, ScannerDeleter> scanner(
      zbar::zbar_image_scanner_create());
  if (!scanner) throw Failure("条码扫描器无法创建");
  if (qr_only) {
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  }
  const auto raster = zbar_raster(image);
  if (zbar::zbar_scan_image(scanner.get(), raster.get()) < 0) throw Failure("条码扫描失败");
  std::vector<ReadCode> codes;
  for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(raster.get()); symbol;
       symbol = zbar::zbar_symbol_next(symbol)) {
    ReadCode& code = codes.emplace_back(ReadCode{
        {zbar::zbar_symbol_get_data(symbol), zbar::zbar_symbol_get_data_length(symbol)}, {}});
    const unsigned points = zbar::zbar_symbol_get_loc_size(symbol);
    for (unsigned i = 0; i < points; ++i) {
      code.corners.push_back(
          {zbar::zbar_symbol_get_loc_x(symbol, i), zbar::zbar_symbol_get_loc_y(symbol, i)});
    }
  }
  return codes;
}

}  // namespace

std::vector<std::string> scan_symbols(const GreyImage& image) {
  return texts_of(scan_codes(image));
}

std::vector<ReadCode> scan_codes(const GreyImage& image) { return scanned(image, false); }

std::vector<ReadCode> scan_qr_codes(const GreyImage& image) { return scanned(image, true); }

}  // namespace tieba
